#!/usr/bin/env bash
# Builds both widths and runs every test: the x86 build is checked
# statically, the x64 build runs its programs under Wine on the simulated
# board, and the plain C++ parts also run natively under AddressSanitizer and
# UBSan, with each fuzz target for TARROW_FUZZ_SECONDS (default 60). Exits
# non-zero when anything fails, and ends with one line per part.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/install-deps.sh
jobs=$(nproc)
for preset in x64 x86 native; do
    cmake --preset "$preset" >/dev/null
done
for preset in x86 x64; do
    cmake --build --preset "$preset" -j"$jobs"
done

# The native part runs beside the Wine tests, which mostly wait on the
# board's real time: at the lowest priority it takes only the processor they
# leave idle, so it never slows them. Its output follows theirs.
native_log=build/native/test-run.log
setsid nice -n 19 bash -c '
    cmake --build --preset native -j"$1" || exit 1
    status=0
    ctest --preset native || status=2
    scripts/fuzz.sh || status=$((status | 4))
    exit $status' native "$jobs" >"$native_log" 2>&1 &
native=$!
trap 'kill -- -"$native" 2>/dev/null || true; scripts/stop-wine.sh build/x64' EXIT

status=0
results=()
say() {  # say PART OUTCOME
    results+=("$1: $2")
    [ "$2" = passed ] || status=1
}
if ctest --preset x86; then say "x86 checks" passed; else say "x86 checks" FAILED; fi
if ctest --preset x64; then say "x64 tests under Wine" passed; else say "x64 tests under Wine" FAILED; fi

native_status=0
wait "$native" || native_status=$?
echo "== The native build, its tests and fuzzing, run beside the Wine tests =="
cat "$native_log"
case $native_status in
    0 | 2 | 4 | 6)
        say "native build" passed
        if ((native_status & 2)); then say "native tests" FAILED; else say "native tests" passed; fi
        if ((native_status & 4)); then say "fuzzing" FAILED; else say "fuzzing" passed; fi ;;
    1) say "native build" FAILED ;;
    *) say "native part" "FAILED (ended with status $native_status)" ;;
esac
printf '%s\n' "${results[@]}"
exit $status
