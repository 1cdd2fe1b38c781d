#!/usr/bin/env bash
# Kills tagsift-cli with SIGKILL at random moments while it rewrites a large file, KILLS times
# for clear-themedata and KILLS times for render -o over an existing report. After every kill
# the file must be the original or the complete result, never anything between; the next
# whole run must leave no temporary file behind.
# Usage: scripts/kill_during_write.sh [BUILD] [KILLS] [MEGABYTES] [RENDER_MEGABYTES]
set -euo pipefail
BUILD=${1:-build}
KILLS=${2:-20}
MB=${3:-200}
RENDER_MB=${4:-$MB}
CLI=$(cd "$BUILD" && pwd)/cli/tagsift-cli
[ -x "$CLI" ] || { echo "no $CLI: build first"; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

# A template of MB megabytes with theme data at its end, and what each command makes of it.
{
  printf '{\\rtf1\\ansi '
  head -c $((MB * 1024 * 1024)) /dev/zero | tr '\0' 'a'
  printf '{\\*\\themedata 504b0304}}'
} >original.rtf
printf 'an old report\n' >old-report.rtf
cp original.rtf t.rtf && "$CLI" clear-themedata t.rtf >/dev/null && mv t.rtf cleared.rtf
head -c $((RENDER_MB * 1024 * 1024)) original.rtf >render.rtf && printf '}' >>render.rtf
"$CLI" render render.rtf -o rendered.rtf
echo "inputs ready: $(stat -c %s original.rtf) bytes to clear, $(stat -c %s render.rtf) to render"

leftovers() { find . -maxdepth 1 -name '.tagsift-*' | wc -l; }

# Runs "$@" in the background and kills it after a random share of one uninterrupted run.
run_and_kill() {
  local full_ms=$1; shift
  local delay_ms=$(((RANDOM % 90 + 10) * full_ms / 100))
  "$@" >/dev/null 2>&1 &
  local pid=$!
  sleep "$(awk -v ms="$delay_ms" 'BEGIN { printf "%.3f", ms / 1000 }')"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

time_ms() {
  local start end
  start=$(date +%s%N); "$@" >/dev/null 2>&1 || true; end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

fail=0
check() {  # FILE ORIGINAL RESULT LABEL
  if cmp -s "$1" "$2"; then echo "  $4: original whole"
  elif cmp -s "$1" "$3"; then echo "  $4: complete result"
  else echo "  $4: DAMAGED ($(stat -c %s "$1") bytes)"; fail=1; fi
}

cp original.rtf t.rtf
clear_ms=$(time_ms "$CLI" clear-themedata t.rtf)
cp old-report.rtf out.rtf
render_ms=$(time_ms "$CLI" render render.rtf -o out.rtf)
echo "one run: clear-themedata ${clear_ms} ms, render ${render_ms} ms"

orphans=0
for i in $(seq 1 "$KILLS"); do
  cp original.rtf t.rtf
  run_and_kill "$clear_ms" "$CLI" clear-themedata t.rtf
  check t.rtf original.rtf cleared.rtf "clear-themedata kill $i"
  orphans=$((orphans + $(leftovers)))
  cp original.rtf t.rtf
  "$CLI" clear-themedata t.rtf >/dev/null
  [ "$(leftovers)" -eq 0 ] || { echo "  temporary files left after the next run"; fail=1; }

  cp old-report.rtf out.rtf
  run_and_kill "$render_ms" "$CLI" render render.rtf -o out.rtf
  check out.rtf old-report.rtf rendered.rtf "render kill $i"
  orphans=$((orphans + $(leftovers)))
  "$CLI" render render.rtf -o out.rtf
  [ "$(leftovers)" -eq 0 ] || { echo "  temporary files left after the next run"; fail=1; }
done
echo "temporary files left by the killed runs: $orphans (all removed by the next run)"
[ "$fail" -eq 0 ] && echo "PASS: every file whole after $((KILLS * 2)) kills" || echo "FAIL"
exit "$fail"
