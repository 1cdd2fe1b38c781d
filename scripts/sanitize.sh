#!/usr/bin/env bash
# The whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/: every error stops its test, leaks are checked (scripts/lsan.supp lists the only
# third-party allocations let go), and the fuzz seed corpora replay through every fuzz target
# as tests of the suite. Prints how long the build and the run took.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build-asan}
JOBS=${JOBS:-$(nproc)}
bash scripts/install-deps.sh --test
start=$(date +%s)
# -O1 with line tables only: the sanitizers still see every access and name every line, and the
# build takes far less time than -O2 with full debug information.
opt="-O1 -g1 -DNDEBUG"
cmake -S . -B "$BUILD" -DTAGSIFT_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$opt" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$opt" >/dev/null
cmake --build "$BUILD" -j"$JOBS"
built=$(date +%s)
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# Quiet about the suppressions it used: tests compare what the programs print on stderr.
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
(cd "$BUILD" && ctest --output-on-failure -j"$JOBS" --timeout 1800)
done_at=$(date +%s)
echo "sanitizer build $((built - start)) s, tests $((done_at - built)) s"
