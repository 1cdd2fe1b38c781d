#!/usr/bin/env bash
# clang-tidy with the repo's .clang-tidy over the C++ sources a change touched (default: the
# last commit; BASE names another starting point), or over every source with --all. Uses the
# compilation database of BUILD (default build/). Exit status 1 when any check reports.
# Usage: scripts/tidy.sh [--all | BASE] [BUILD]
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-HEAD~1}
build=${2:-build}
command -v clang-tidy >/dev/null || { echo "clang-tidy not installed: make test-deps" >&2; exit 2; }
[ -f "$build/compile_commands.json" ] || { echo "no $build/compile_commands.json: build first" >&2; exit 2; }
if [ "$what" = "--all" ]; then
  mapfile -t files < <(git ls-files '*.cpp')
else
  # A clone with one commit has no HEAD~1: then there is nothing to compare, and all is checked.
  if git rev-parse -q --verify "$what^{commit}" >/dev/null; then
    mapfile -t files < <(git diff --name-only --diff-filter=d "$what" -- '*.cpp')
  else
    mapfile -t files < <(git ls-files '*.cpp')
  fi
fi
# Only sources the build compiles (fuzz targets and benchmarks may be configured out).
checked=()
for f in "${files[@]}"; do
  grep -q "\"file\": \"$(pwd)/$f\"" "$build/compile_commands.json" && checked+=("$f")
done
if [ ${#checked[@]} -eq 0 ]; then
  echo "tidy: no changed sources"
  exit 0
fi
# Findings in our own headers count; third-party and system headers do not.
run-clang-tidy -quiet -p "$build" -j "$(nproc)" \
  -header-filter="^$(pwd)/(app|batch|cli|data|kit|kitcfg|numtotext|platform|propsave|report)/" \
  "${checked[@]/#/$(pwd)/}" 2>&1 | sed "s/\x1b\[[0-9;]*m//g" | tee "$build/tidy.log" | grep -E "warning:|error:" || true
if grep -qE "(warning|error): .*\[[a-z]" "$build/tidy.log"; then
  echo "tidy: findings above (full log: $build/tidy.log)"
  exit 1
fi
echo "tidy: ${#checked[@]} sources clean"
