#!/usr/bin/env bash
# Runs every benchmark program of the build once; pass a filter as the second argument.
set -euo pipefail
BUILD=${1:-build}
FILTER=${2:-.}
shopt -s nullglob
found=0
for b in "$BUILD"/bench/*_bench; do
  [ -x "$b" ] || continue
  found=1
  echo "== $(basename "$b")"
  "$b" --benchmark_filter="$FILTER"
done
[ "$found" -eq 1 ] || { echo "no benchmarks built (Google Benchmark missing?)"; exit 1; }
