#!/bin/sh
# Builds and runs every test: the source format, the normal build (with every header compiled on
# its own and the include rules), the sanitizer build (AddressSanitizer and
# UndefinedBehaviorSanitizer), the threaded tests under ThreadSanitizer, then each fuzz target for
# a bounded time.
# FUZZ_SECONDS sets the time per fuzz target (default 30; 0 skips fuzzing).
set -e
cd "$(dirname "$0")/.."
jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-30}

tools/checks/check_format.sh

cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
ctest --preset default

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
    for fuzzer in build-fuzz/fuzz-bin/*; do
        [ -x "$fuzzer" ] || continue
        name=$(basename "$fuzzer")
        corpus=build-fuzz/corpus/$name
        mkdir -p "$corpus"
        seeds=tools/fuzz/${name%_fuzzer}/seeds
        echo "fuzzing $name for ${fuzz_seconds}s"
        if [ -d "$seeds" ]; then
            "$fuzzer" -max_total_time="$fuzz_seconds" -print_final_stats=0 "$corpus" "$seeds" 2>build-fuzz/$name.log \
                || { tail -50 build-fuzz/$name.log; exit 1; }
        else
            "$fuzzer" -max_total_time="$fuzz_seconds" "$corpus" 2>build-fuzz/$name.log \
                || { tail -50 build-fuzz/$name.log; exit 1; }
        fi
    done
fi
