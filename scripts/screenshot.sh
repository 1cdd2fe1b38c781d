#!/usr/bin/env bash
# Takes docs/screenshot.png: the desktop program on a virtual X display after "Check all" over
# two example templates. Usage: scripts/screenshot.sh [BUILD_DIR] [OUTPUT_PNG] [SCALE]
# SCALE 2 shows the window at 200 % (QT_SCALE_FACTOR), as docs/screenshot-200.png does.
#
# The program runs from a copy in a scratch folder, so its settings file (beside the
# executable) is the scratch one, pre-filled with the two templates, and the user's own
# settings stay untouched. Needs Xvfb, xdotool and ImageMagick's import; installs them when
# missing.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
OUT=${2:-docs/screenshot.png}
SCALE=${3:-1}
APP="$BUILD/app/tagsift"
[ -x "$APP" ] || { echo "build the program first (make build): $APP is missing" >&2; exit 1; }

need=()
command -v Xvfb >/dev/null || need+=(xvfb)
command -v xdotool >/dev/null || need+=(xdotool)
command -v import >/dev/null || need+=(imagemagick)
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq || true
  $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

WORK=$(mktemp -d)
XVFB_PID=""
APP_PID=""
cleanup() {
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

cp "$APP" "$WORK/tagsift"
cp examples/invoice.rtf examples/letter.txt "$WORK/"
# The window at the top-left corner of the display, the two templates listed, the second one
# selected. Lines end with CR LF like every settings file the program writes.
printf '%s\r\n' \
  '[Main_XY]' 'WinMinMax=0' 'Left=0' 'Right=737' 'Top=0' 'Bottom=504' '' \
  '[Main.lb]' 'ItemsCount=2' "Item0=$WORK/invoice.rtf" "Item1=$WORK/letter.txt" \
  'Selected0=0' 'Selected1=1' '' \
  '[Main.chBackup]' 'State=0' '' \
  '[Main.chExtractInnerTags]' 'State=0' > "$WORK/tagsift.ini"

DISPLAY_NUM=:$((90 + RANDOM % 9))
Xvfb "$DISPLAY_NUM" -screen 0 $((800 * SCALE))x$((560 * SCALE))x24 -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
export DISPLAY=$DISPLAY_NUM
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$SCALE "$WORK/tagsift" &
APP_PID=$!
WIN=""
for _ in $(seq 100); do
  WIN=$(xdotool search --onlyvisible --name '^Vuvir URA tags$' 2>/dev/null | head -1) && [ -n "$WIN" ] && break
  sleep 0.1
done
[ -n "$WIN" ] || { echo "the window did not come up" >&2; exit 1; }
sleep 1

# "Check all" in the button column (window coordinates at design size).
xdotool mousemove --window "$WIN" $((671 * SCALE)) $((121 * SCALE)) click 1
sleep 1
xdotool mousemove --window "$WIN" $((400 * SCALE)) $((480 * SCALE))
sleep 0.5
import -window root -crop $((737 * SCALE))x$((504 * SCALE))+0+0 +repage "$OUT"
echo "wrote $OUT"
