#!/usr/bin/env bash
# Fails when a tracked C or C++ file differs from what clang-format (the repo's .clang-format)
# makes of it. Prints each offending place. Usage: scripts/check-format.sh
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "clang-format not installed: make test-deps" >&2; exit 2; }
git ls-files -z '*.c' '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
echo "format: $(git ls-files '*.c' '*.cpp' '*.h' | wc -l) files clean"
