#!/usr/bin/env bash
# Times `tagsift-cli render` on templates whose if or inline-if blocks nest LEVELS deep, with an
# else at every level and every condition true down to the innermost block: inline-if blocks in
# a scan section over four records, if blocks over the whole template; an if block whose
# condition is wrapped in LEVELS pairs of parentheses (run without the nesting limit), and one
# whose condition joins LEVELS comparisons with "and"; and LEVELS inline-if blocks in a row whose
# branch starts a scan section that ends after the block (branchscan), or ends in half a start
# tag that the text after the block completes (seamtag); the same for if blocks (seamif).
# Twice the levels should take about twice the time.
#   scripts/bench_nesting.sh [BUILD] [LEVELS...]   (default: 1000 4000 8000 100000)
# KINDS chooses the kinds (default "iif if paren chain branchscan seamtag seamif"); peak memory
# shows when /usr/bin/time exists.
set -euo pipefail
BUILD=${1:-build}
shift || true
LEVELS=("$@")
[ $# -eq 0 ] && LEVELS=(1000 4000 8000 100000)
CLI=$(cd "$BUILD" && pwd)/cli/tagsift-cli
KINDS=${KINDS:-iif if paren chain branchscan seamtag seamif}
T=$(mktemp -d "${TMPDIR:-/tmp}/tagsift-bench-nesting.XXXXXX")
trap 'rm -rf "$T"' EXIT
export LANG=C LC_ALL=C

printf 'x:integer\n1\n0\n1\n2\n' >"$T/a.csv"
make_template() {  # KIND LEVELS
  awk -v K="$1" -v N="$2" 'BEGIN {
    B = "\\\\"
    if (K == "paren") {
      printf "%sif", B
      for (I = 0; I < N; I++) printf "("
      printf "A.x >= 0"
      for (I = 0; I < N; I++) printf ")"
      printf "%syes%sendif%s\n", B, B, B
      exit
    }
    if (K == "chain") {
      printf "%sif(A.x >= 0", B
      for (I = 1; I < N; I++) printf " and A.x >= 0"
      printf ")%syes%sendif%s\n", B, B, B
      exit
    }
    if (K == "branchscan") {
      for (I = 0; I < N; I++)
        printf "%siif(A.x >= 0)%s%sscan(A)%s%sendiif%s%sA.x%s %sendscan(A)%s\n", B, B, B, B, B, B,
          B, B, B, B
      exit
    }
    if (K == "seamtag") {
      for (I = 0; I < N; I++)
        printf "%siif(1=1)%s%sii%sendiif%sf(A.x >= 0)%syes%selseiif%sno%sendiif%s\n", B, B, B, B, B,
          B, B, B, B, B
      exit
    }
    if (K == "seamif") {
      for (I = 0; I < N; I++)
        printf "%sif(1=1)%s%si%sendif%sf(A.x >= 0)%syes%sendif%s\n", B, B, B, B, B, B, B, B
      exit
    }
    if (K == "iif") printf "%sscan(A)%s[%sA.x%s]", B, B, B, B
    for (I = 0; I < N; I++) printf "%s%s(A.x >= 0)%st%d", B, K, B, I
    printf "X"
    for (I = N - 1; I >= 0; I--) printf "%selse%s%se%d%send%s%s", B, K, B, I, B, K, B
    if (K == "iif") printf "%sendscan(A)%s", B, B
    printf "\n"
  }' >"$T/$1$2.txt"
}

TIME=()
[ -x /usr/bin/time ] && TIME=(/usr/bin/time -f %M -o "$T/peak")
printf '%-8s %10s %12s %12s\n' kind levels seconds 'peak KiB'
for KIND in $KINDS; do
  for N in "${LEVELS[@]}"; do
    make_template "$KIND" "$N"
    START=$(date +%s.%N)
    "${TIME[@]}" "$CLI" render "$T/$KIND$N.txt" -o "$T/out.txt" --csv "A=$T/a.csv" --max-nesting-depth 0
    END=$(date +%s.%N)
    PEAK=-
    [ -s "$T/peak" ] && PEAK=$(cat "$T/peak")
    printf '%-8s %10d %12.3f %12s\n' "$KIND" "$N" "$(awk "BEGIN { print $END - $START }")" "$PEAK"
  done
done
