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
mkdir -p build

status=0
results=()
say() {  # say PART OUTCOME
    results+=("$1: $2")
    [ "$2" = passed ] || status=1
}
cmake --preset x64 >/dev/null
cmake --build --preset x64 -j"$jobs"

# The x86 checks and the native part run beside the Wine tests, which mostly
# wait on the board's real time. At idle priority they take only the
# processor the Wine tests leave, so they never slow them (started during
# the x64 build, they slowed it by more than they gained). Their output
# follows the Wine tests'. Each exit bit is a part that failed.
background_log=build/background-run.log
setsid chrt --idle 0 bash -c '
    status=0
    if cmake --preset x86 >/dev/null && cmake --build --preset x86 -j"$1"; then
        ctest --preset x86 || status=2
    else
        status=1
    fi
    if cmake --preset native >/dev/null && cmake --build --preset native -j"$1"; then
        ctest --preset native || status=$((status | 8))
        scripts/fuzz.sh || status=$((status | 16))
    else
        status=$((status | 4))
    fi
    exit $status' background "$jobs" >"$background_log" 2>&1 &
background=$!
trap 'kill -- -"$background" 2>/dev/null || true; scripts/stop-wine.sh build/x64' EXIT

if ctest --preset x64; then say "x64 tests under Wine" passed; else say "x64 tests under Wine" FAILED; fi

background_status=0
wait "$background" || background_status=$?
echo "== The x86 checks, the native build, its tests and fuzzing, run beside the Wine tests =="
cat "$background_log"
if ((background_status > 31)); then
    say "x86 and native parts" "FAILED (ended with status $background_status)"
else
    outcome() { if ((background_status & $1)); then echo FAILED; else echo passed; fi; }
    say "x86 build" "$(outcome 1)"
    ((background_status & 1)) || say "x86 checks" "$(outcome 2)"
    say "native build" "$(outcome 4)"
    if ! ((background_status & 4)); then
        say "native tests" "$(outcome 8)"
        say "fuzzing" "$(outcome 16)"
    fi
fi
printf '%s\n' "${results[@]}"
exit $status
