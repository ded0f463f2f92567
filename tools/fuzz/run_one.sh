#!/bin/sh
# Runs one fuzz target for a bounded time over its corpus and seeds; on a failure, prints the end of
# its log and exits non-zero. Usage: run_one.sh SECONDS FUZZER
set -e
seconds=$1
fuzzer=$2
name=$(basename "$fuzzer")
build=$(dirname "$(dirname "$fuzzer")")
corpus=$build/corpus/$name
log=$build/$name.log
seeds=$(dirname "$0")/${name%_fuzzer}/seeds
mkdir -p "$corpus"
[ -d "$seeds" ] || seeds=
echo "fuzzing $name for ${seconds}s"
# shellcheck disable=SC2086 # an empty seeds folder is left out on purpose
if ! "$fuzzer" -max_total_time="$seconds" -print_final_stats=1 "$corpus" $seeds 2>"$log"; then
    echo "$name failed:"
    tail -50 "$log"
    exit 1
fi
grep -h "stat::number_of_executed_units" "$log" | sed "s/^/$name: /"
