#!/usr/bin/env bash
# Fuzzes each target of the native build (cmake --preset native) side by
# side for a bounded time: TARROW_FUZZ_SECONDS each, 60 by default. Inputs
# found go to build/native/fuzz-run/<target>/corpus; the seeds in
# fuzz/corpus/<target> are only read. A finding (crash, sanitizer report,
# leak, failed check) fails the run and leaves the input as
# build/native/fuzz-run/<target>/crash-*: once mended, keep it in the seeds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

seconds=${TARROW_FUZZ_SECONDS:-60}
# An input still running after 30 s is a hang. Not less: scripts/test.sh runs
# this at idle priority beside the Wine tests, which may hold the processor
# for seconds at a time.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
targets=(command_line duration number)

pids=()
for target in "${targets[@]}"; do
    work=build/native/fuzz-run/$target
    mkdir -p "$work/corpus"
    build/native/fuzz/fuzz_"$target" -max_total_time="$seconds" -timeout=30 -print_final_stats=1 \
        -artifact_prefix="$work/" "$work/corpus" "fuzz/corpus/$target" >"$work/log" 2>&1 &
    pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
    target=${targets[$i]}
    log=build/native/fuzz-run/$target/log
    if wait "${pids[$i]}"; then
        awk -v target="$target" '
            /^stat::number_of_executed_units:/ { runs = $2 }
            /^stat::average_exec_per_sec:/ { rate = $2 }
            END { printf "fuzz %s: %s inputs, %s exec/s, no findings\n", target, runs, rate }' "$log"
    else
        status=1
        echo "fuzz $target: FAILED (full log: $log)"
        tail -n 60 "$log"
    fi
done
exit $status
