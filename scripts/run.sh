#!/usr/bin/env bash
# Starts the desktop program when a display is available; otherwise checks the example
# templates on the command line and renders the example report from the shop database.
set -euo pipefail
BUILD=${1:-build}
if [ -x "$BUILD/app/tagsift" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  exec "$BUILD/app/tagsift"
fi
[ -x "$BUILD/app/tagsift" ] && echo "tagsift needs a display (DISPLAY or WAYLAND_DISPLAY); checking examples/ on the command line instead."
shopt -s nullglob
templates=()
for f in examples/*.rtf examples/*.txt; do
  [ "$(basename "$f")" = CMakeLists.txt ] || templates+=("$f")
done
rc=0
"$BUILD/cli/tagsift-cli" check "${templates[@]}" || rc=$?
# 1 means suspicious tags were found, which is a result, not a failure.
[ "$rc" -le 1 ] || exit "$rc"
if [ -f "$BUILD/examples/shop.db" ]; then
  # Every example template, rendered as examples/renders.tsv says, into one folder.
  out="${TMPDIR:-/tmp}/tagsift-examples"
  mkdir -p "$out"
  while IFS=$'\t' read -r -a row; do
    [ "${#row[@]}" -ge 3 ] && [ "${row[0]:0:1}" != "#" ] || continue
    report="$out/${row[1]}"
    mkdir -p "$(dirname "$report")"
    args=()
    for a in "${row[@]:3}"; do args+=("${a//\{db\}/$BUILD/examples/shop.db}"); done
    "$BUILD/cli/tagsift-cli" render "examples/${row[0]}" -o "$report" "${args[@]}"
    echo "Rendered examples/${row[0]} into $report"
  done < examples/renders.tsv
  cat "$out/customer-card.txt"
fi
