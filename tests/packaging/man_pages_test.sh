#!/usr/bin/env bash
# Every option the programs' --help lists appears in their man pages, and every subcommand of
# tagsift-cli has a section there. Usage: man_pages_test.sh CLI MAN_DIR [APP]
set -euo pipefail
CLI=$1
MAN=$2
APP=${3:-}
. "$(dirname "$0")/help_options.sh"
failures=0

# The man page's text with roff's "\-" as plain "-".
page_text() { sed 's/\\-/-/g' "$1"; }

check_options() {  # PAGE HELP_TEXT WHAT
  local text opt
  text=$(page_text "$1")
  while read -r opt; do
    [ -n "$opt" ] || continue
    if ! grep -qE -- "(^|[^A-Za-z0-9-])$opt([^A-Za-z0-9-]|\$)" <<<"$text"; then
      echo "FAIL: $3 lists $opt, $(basename "$1") does not"
      failures=$((failures + 1))
    fi
  done < <(help_options <<<"$2")
}

root_help=$("$CLI" --help)
check_options "$MAN/tagsift-cli.1" "$root_help" "tagsift-cli --help"
subs=$(help_subcommands <<<"$root_help")
[ -n "$subs" ] || { echo "FAIL: no subcommands found in tagsift-cli --help"; exit 1; }
for sub in $subs; do
  if ! grep -qx "\.SS $sub" "$MAN/tagsift-cli.1"; then
    echo "FAIL: tagsift-cli.1 has no section for $sub"
    failures=$((failures + 1))
  fi
  check_options "$MAN/tagsift-cli.1" "$("$CLI" "$sub" --help)" "tagsift-cli $sub --help"
done

if [ -n "$APP" ]; then
  app_help=$("$APP" --help)
  [ -n "$(help_options <<<"$app_help")" ] || { echo "FAIL: no options in tagsift --help"; exit 1; }
  check_options "$MAN/tagsift.1" "$app_help" "tagsift --help"
fi

# The pages must also format without warnings.
if command -v groff >/dev/null; then
  for page in "$MAN"/*.1; do
    warnings=$(groff -man -ww -z -Tutf8 "$page" 2>&1 || true)
    if [ -n "$warnings" ]; then
      echo "FAIL: $(basename "$page"): $warnings"
      failures=$((failures + 1))
    fi
  done
fi

[ "$failures" -eq 0 ] && echo "man pages cover every option of --help"
exit $((failures > 0))
