#!/usr/bin/env bash
# Stops the wineservers and the Xvfb displays that a build's wine-run.sh
# started: those of the shared prefix 0 and of each prefix a keep-alive test
# holds (cmake/wine-prefixes.json).
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-build/x64}")
runner="$build/wine-run.sh"
[ -f "$runner" ] || exit 0
for slot in 0 $(sed -n 's/.*"id": *"\([0-9]*\)".*/\1/p' "$root/cmake/wine-prefixes.json"); do
    read -r display prefix < <(CTEST_RESOURCE_GROUP_0_WINE_PREFIX="id:$slot" "$runner" --where)
    [ -d "$prefix" ] && WINEPREFIX="$prefix" /usr/lib/wine/wineserver -k 2>/dev/null
    if [ -f "/tmp/.X$display-lock" ]; then
        kill "$(tr -d ' ' <"/tmp/.X$display-lock")" 2>/dev/null
    fi
done
exit 0
