#!/usr/bin/env bash
# Starts the desktop program when a display is available; otherwise checks the example
# templates on the command line.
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
[ "$rc" -le 1 ]
