#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo pass their validators, and every PNG icon has
# the size its name promises. Usage: desktop_files_test.sh DESKTOP_DIR
set -euo pipefail
DIR=$1
for tool in desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (scripts/install-deps.sh --test installs it)"; exit 77; }
done
failures=0
desktop-file-validate "$DIR"/*.desktop || failures=$((failures + 1))
appstreamcli validate --no-net --explain "$DIR"/*.metainfo.xml || failures=$((failures + 1))

# The metainfo names the desktop entry it launches, and the entry names the icon installed.
desktop=$(basename "$DIR"/*.desktop)
grep -q "<launchable type=\"desktop-id\">$desktop</launchable>" "$DIR"/*.metainfo.xml ||
  { echo "FAIL: the metainfo does not launch $desktop"; failures=$((failures + 1)); }
icon=$(sed -n 's/^Icon=//p' "$DIR/$desktop")
[ -f "$DIR/icons/$icon.svg" ] || { echo "FAIL: no icons/$icon.svg for Icon=$icon"; failures=$((failures + 1)); }

# Width and height are the big-endian words at bytes 16 and 20 of a PNG.
for png in "$DIR"/icons/*-*.png; do
  size=${png##*-}
  size=${size%.png}
  read -r w h < <(od -An -tu1 -j16 -N8 "$png" |
    awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  if [ "$w" != "$size" ] || [ "$h" != "$size" ]; then
    echo "FAIL: $(basename "$png") is ${w}x$h"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] && echo "desktop entry, metainfo and icons are valid"
exit $((failures > 0))
