#!/usr/bin/env bash
# Stops the wineserver and the Xvfb display that a build's wine-run.sh started.
build=$(realpath -m "${1:-build/x64}")
runner="$build/wine-run.sh"
[ -f "$runner" ] || exit 0
prefix=$(sed -n 's/^export WINEPREFIX="\(.*\)"$/\1/p' "$runner")
display=$(sed -n 's/^export DISPLAY=":\([0-9]*\)"$/\1/p' "$runner")
[ -n "$prefix" ] && WINEPREFIX="$prefix" /usr/lib/wine/wineserver -k 2>/dev/null
if [ -n "$display" ] && [ -f "/tmp/.X$display-lock" ]; then
    kill "$(tr -d ' ' <"/tmp/.X$display-lock")" 2>/dev/null
fi
exit 0
