#!/bin/bash
# Builds the benchmark programs (when needed) and runs each under Wine,
# then the script benchmarks (the MSI's install and uninstall times, in a
# Wine prefix of their own), printing their figures.
#
#   scripts/bench.sh [BUILD_DIR]    default: build/x64; a new folder is configured
#                                   with the x64 preset (cmake --preset x64)
#
# The benchmarks are x64 programs; BUILD_DIR must be an x64 build.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build/x64}")

# Every benchmark program, as "<folder under bench/> <CMake target>". A new
# benchmark adds its line here; programs land in BUILD_DIR/bin.
benchmarks=(
    "library bench_library_operations"
    "utility utility_bench"
    "cli cli_bench"
)
# Benchmarks that are scripts, given the build folder, as
# "<folder under bench/> <script> <CMake targets it needs>...".
script_benchmarks=(
    "installer msi_bench.py Tarrow_WDT_msi SimBoard_Provider SimBoard_Tool"
)

listed_folders=" "
targets=()
for entry in "${benchmarks[@]}"; do
    read -r folder target <<<"$entry"
    listed_folders+="$folder "
    if [ -f "$root/bench/$folder/CMakeLists.txt" ]; then
        targets+=("$target")
    fi
done
scripts=()
needed=()
for entry in "${script_benchmarks[@]}"; do
    read -r folder script needs <<<"$entry"
    listed_folders+="$folder "
    if [ -f "$root/bench/$folder/$script" ]; then
        scripts+=("$folder/$script")
        read -r -a more <<<"$needs"
        needed+=("${more[@]}")
    fi
done
for dir in "$root"/bench/*/; do
    folder=$(basename "$dir")
    if [[ "$listed_folders" != *" $folder "* ]]; then
        echo "bench.sh: bench/$folder has no line in scripts/bench.sh and is not run" >&2
    fi
done
if [ $((${#targets[@]} + ${#scripts[@]})) -eq 0 ]; then
    echo "bench.sh: no benchmark found under bench/" >&2
    exit 1
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
    # The x64 preset, as scripts/test.sh configures it; another folder only moves its build.
    echo "== configuring $build with the x64 preset"
    mkdir -p "$build"
    (cd "$root" && cmake --preset x64 -B "$build") >"$build/bench-configure.log" 2>&1 ||
        { cat "$build/bench-configure.log" >&2; exit 1; }
fi
echo "== building ${targets[*]} ${needed[*]}"
log="$build/bench-build.log"
cmake --build "$build" --target "${targets[@]}" "${needed[@]}" -j2 >"$log" 2>&1 || { cat "$log" >&2; exit 1; }

failed=0
for target in "${targets[@]}"; do
    echo
    echo "== $target"
    if ! "$build/wine-run.sh" "$build/bin/$target.exe"; then
        echo "bench.sh: $target failed" >&2
        failed=1
    fi
done
for script in "${scripts[@]}"; do
    echo
    echo "== $script"
    if ! /usr/bin/python3 "$root/bench/$script" --build "$build"; then
        echo "bench.sh: $script failed" >&2
        failed=1
    fi
done
exit $failed
