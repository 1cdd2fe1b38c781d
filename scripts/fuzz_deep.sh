#!/usr/bin/env bash
# Fuzzing at depth, off CI: builds the libFuzzer targets with clang (build-fuzz/) and runs
# each one after another for RUNS executions (default 10 million), starting from its seed
# corpus fuzz/corpus/<target>/. New inputs go to a scratch folder; at the end the seed corpus
# is remade as the fewest inputs that cover every edge the old seeds and the new inputs reach.
# Prints per target the executions done and any crash, leak, timeout or out-of-memory input, and
# adds a line to fuzz/runs.tsv (date, commit, target, executions, new findings), the record of
# every run at depth; at the end it prints each target's executions over all recorded runs.
# Usage: scripts/fuzz_deep.sh [RUNS] [TARGET...]   (MAX_SECONDS=N caps each target's time;
# TIMEOUT=N, default 10, is the seconds one input may take: raise it on a loaded machine, where
# a niced fuzzer's wall-clock time stretches; FUZZ_ARGS adds libFuzzer flags, such as -max_len=N
# for a target whose work grows faster than its input)
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-10000000}
shift || true
JOBS=${JOBS:-$(nproc)}
CXX=clang++ CC=clang cmake -S . -B build-fuzz -DTAGSIFT_FUZZ=ON -DTAGSIFT_GUI=OFF >/dev/null
TARGETS=("$@")
if [ ${#TARGETS[@]} -eq 0 ]; then
  for f in fuzz/*_fuzz.cpp; do TARGETS+=("$(basename "$f" .cpp)"); done
fi
cmake --build build-fuzz -j"$JOBS" --target "${TARGETS[@]}"
OUT=build-fuzz/deep
mkdir -p "$OUT"
for t in "${TARGETS[@]}"; do
  scratch="$OUT/$t-new"
  mkdir -p "$scratch" "fuzz/corpus/$t" "$OUT/$t-findings"
  found_before=$(ls "$OUT/$t-findings" | wc -l)
  log="$OUT/$t.log"
  extra=()
  [ -n "${MAX_SECONDS:-}" ] && extra+=("-max_total_time=$MAX_SECONDS")
  # shellcheck disable=SC2206 # flags are split on blanks on purpose
  [ -n "${FUZZ_ARGS:-}" ] && extra+=($FUZZ_ARGS)
  echo "== $t: up to $RUNS executions"
  set +e
  "build-fuzz/fuzz/$t" -runs="$RUNS" -timeout="${TIMEOUT:-10}" -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$OUT/$t-findings/" "${extra[@]}" "$scratch" "fuzz/corpus/$t" >"$log" 2>&1
  rc=$?
  set -e
  # -a: a log that holds an input's bytes reads as binary.
  execs=$(grep -a -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
  found=$(($(ls "$OUT/$t-findings" | wc -l) - found_before))
  echo "   executions: $execs, exit status $rc, new findings: $found (in $OUT/$t-findings)"
  [ -f fuzz/runs.tsv ] || printf 'date\tcommit\ttarget\texecutions\tfindings\n' >fuzz/runs.tsv
  printf '%s\t%s\t%s\t%s\t%s\n' "$(date -u +%F)" "$(git rev-parse --short HEAD)" "$t" "$execs" \
    "$found" >>fuzz/runs.tsv
  # The seeds are remade from the old ones and the new finds: the fewest inputs that reach every
  # edge either reached (hit counts aside), which keeps them small enough to replay in CI.
  merged="$OUT/$t-merged"
  rm -rf "$merged" && mkdir -p "$merged"
  if "build-fuzz/fuzz/$t" -merge=1 -use_counters=0 "$merged" "fuzz/corpus/$t" "$scratch" >>"$log" 2>&1; then
    rm -rf "fuzz/corpus/$t" && mv "$merged" "fuzz/corpus/$t"
  fi
  echo "   seed corpus: $(ls "fuzz/corpus/$t" | wc -l) inputs"
done
echo "== executions over all recorded runs (fuzz/runs.tsv)"
awk -F'\t' 'NR > 1 && $4 ~ /^[0-9]+$/ { n[$3] += $4 } END { for (t in n) printf "   %-24s %12d\n", t, n[t] }' \
  fuzz/runs.tsv | sort
