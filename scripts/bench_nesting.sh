#!/usr/bin/env bash
# Times `tagsift-cli render` on templates whose if or inline-if blocks nest LEVELS deep, with an
# else at every level and every condition true down to the innermost block: inline-if blocks in
# a scan section over four records, if blocks over the whole template. Twice the levels should
# take about twice the time.
#   scripts/bench_nesting.sh [BUILD] [LEVELS...]   (default: 1000 4000 8000 100000)
set -euo pipefail
BUILD=${1:-build}
shift || true
LEVELS=("$@")
[ $# -eq 0 ] && LEVELS=(1000 4000 8000 100000)
CLI=$(cd "$BUILD" && pwd)/cli/tagsift-cli
T=$(mktemp -d "${TMPDIR:-/tmp}/tagsift-bench-nesting.XXXXXX")
trap 'rm -rf "$T"' EXIT
export LANG=C LC_ALL=C

printf 'x:integer\n1\n0\n1\n2\n' >"$T/a.csv"
make_template() {  # KIND LEVELS
  awk -v K="$1" -v N="$2" 'BEGIN {
    B = "\\\\"
    if (K == "iif") printf "%sscan(A)%s[%sA.x%s]", B, B, B, B
    for (I = 0; I < N; I++) printf "%s%s(A.x >= 0)%st%d", B, K, B, I
    printf "X"
    for (I = N - 1; I >= 0; I--) printf "%selse%s%se%d%send%s%s", B, K, B, I, B, K, B
    if (K == "iif") printf "%sendscan(A)%s", B, B
    printf "\n"
  }' >"$T/$1$2.txt"
}

printf '%-8s %10s %12s\n' kind levels seconds
for KIND in iif if; do
  for N in "${LEVELS[@]}"; do
    make_template "$KIND" "$N"
    START=$(date +%s.%N)
    "$CLI" render "$T/$KIND$N.txt" -o "$T/out.txt" --csv "A=$T/a.csv"
    END=$(date +%s.%N)
    printf '%-8s %10d %12.3f\n' "$KIND" "$N" "$(awk "BEGIN { print $END - $START }")"
  done
done
