#!/usr/bin/env bash
# Builds both widths and runs every test: the x86 build is checked
# statically, the x64 build runs its programs under Wine on the simulated
# board, and the plain C++ parts also run natively under AddressSanitizer and
# UBSan, with each fuzz target for TARROW_FUZZ_SECONDS (default 60). Exits
# non-zero when anything fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/install-deps.sh
jobs=$(nproc)
for preset in x64 x86 native; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j"$jobs"
done

trap 'scripts/stop-wine.sh build/x64' EXIT
status=0
ctest --preset x86 || status=1
ctest --preset x64 || status=1
ctest --preset native || status=1
scripts/fuzz.sh || status=1
exit $status
