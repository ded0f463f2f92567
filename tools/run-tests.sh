#!/bin/sh
# Builds and runs every test: the source format; the optimised build of the product, its tools
# and benchmarks, with every header compiled on its own (preset check; the tests are built and run
# in the sanitizer builds); every test, the include rules among them, under AddressSanitizer and
# UndefinedBehaviorSanitizer; the threaded tests under ThreadSanitizer; then each fuzz target for a
# bounded time, as many at once as there are cores.
# FUZZ_SECONDS sets the time per fuzz target (default 30; 0 skips fuzzing).
set -e
cd "$(dirname "$0")/.."
jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-30}

tools/checks/check_format.sh

cmake --preset check >/dev/null
cmake --build --preset check -j "$jobs"

cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --preset asan

# Only the tests labelled threads are built and run here.
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$(pwd)/tools/checks/tsan.supp ctest --preset tsan

if [ "$fuzz_seconds" -gt 0 ]; then
    cmake --preset fuzz >/dev/null
    cmake --build --preset fuzz -j "$jobs" --target fuzzers
    # As many targets at once as there are cores; xargs fails if any target does.
    find build-fuzz/fuzz-bin -maxdepth 1 -type f -perm -u+x | sort \
        | xargs -P "$jobs" -n 1 tools/fuzz/run_one.sh "$fuzz_seconds"
fi
