#!/usr/bin/env bash
# The bash completion of tagsift-cli offers what the program accepts: every subcommand, every
# option of each subcommand's --help, the fixed values of options that have them, and files.
# Runs once on plain bash and once with the bash-completion framework when it is installed.
# The zsh completion is checked for syntax when zsh is installed.
# Usage: completion_test.sh CLI BASH_COMPLETION [ZSH_COMPLETION]
set -uo pipefail
CLI=$1
SCRIPT=$2
ZSH_SCRIPT=${3:-}
. "$(dirname "$0")/help_options.sh"
failures=0

# What the completion offers for the words given; the last word is the one being completed.
offers() {
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMP_LINE="$*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _tagsift_cli tagsift-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort -u
}

expect_all() {  # WHAT EXPECTED_WORDS OFFERED
  local w
  for w in $2; do
    if ! grep -qxF -- "$w" <<<"$3"; then
      echo "FAIL: $1: $w not offered (offered: $(echo $3))"
      failures=$((failures + 1))
    fi
  done
}

modes=()
run_checks() {
  local mode=$1
  modes+=("$mode")
  local root_help subs sub opt values offered
  root_help=$("$CLI" --help)
  subs=$(help_subcommands <<<"$root_help")
  expect_all "$mode: tagsift-cli <TAB>" "$subs $(help_options <<<"$root_help")" "$(offers tagsift-cli "")"
  offered=$(offers tagsift-cli cl)
  [ "$offered" = clear-themedata ] || {
    echo "FAIL: $mode: tagsift-cli cl<TAB> offers '$offered'"
    failures=$((failures + 1))
  }
  for sub in $subs; do
    local help
    help=$("$CLI" "$sub" --help)
    expect_all "$mode: tagsift-cli $sub -<TAB>" "$(help_options <<<"$help")" "$(offers tagsift-cli "$sub" -)"
    while read -r opt values; do
      [ -n "$opt" ] || continue
      offered=$(offers tagsift-cli "$sub" "$opt" "")
      expect_all "$mode: tagsift-cli $sub $opt <TAB>" "$values" "$offered"
      [ "$(wc -l <<<"$offered")" -eq "$(wc -w <<<"$values")" ] || {
        echo "FAIL: $mode: tagsift-cli $sub $opt <TAB> offers other values than $values: $(echo $offered)"
        failures=$((failures + 1))
      }
    done < <(help_choices <<<"$help")
  done
  # Template files after the options.
  offered=$(cd "$WORK" && offers tagsift-cli check --extract-inner-tags inv)
  expect_all "$mode: tagsift-cli check --extract-inner-tags inv<TAB>" "invoice.rtf" "$offered"
}

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
touch "$WORK/invoice.rtf"

. "$SCRIPT"
run_checks "plain bash"
framework=/usr/share/bash-completion/bash_completion
if [ -f "$framework" ]; then
  # The framework expects an interactive shell's settings; its own errors do not concern us.
  . "$framework" 2>/dev/null || true
  . "$SCRIPT"
  run_checks "bash-completion"
fi

if [ -n "$ZSH_SCRIPT" ] && command -v zsh >/dev/null; then
  zsh -n "$ZSH_SCRIPT" || { echo "FAIL: $ZSH_SCRIPT does not parse"; failures=$((failures + 1)); }
fi

[ "$failures" -eq 0 ] && echo "completion offers every subcommand, option and value (${modes[*]})"
exit $((failures > 0))
