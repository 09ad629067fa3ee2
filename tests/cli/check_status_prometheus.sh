#!/bin/sh
# The program's own `status --prometheus`, as windows_exporter would pick it
# up from a file, read by promtool (check_metrics_file.sh). Without a
# provider beside the program status says up 0, which is still the format.
#   check_status_prometheus.sh WINE_RUN TOOL_EXE PROMTOOL
set -u
wine_run=$1 tool=$2 promtool=$3
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$wine_run" "$tool" status --prometheus >"$out" 2>/dev/null
if ! grep -q '^tarrow_wdt_up ' "$out"; then
    echo "no tarrow_wdt_up in the output:" >&2
    cat "$out" >&2
    exit 1
fi
"$(dirname "$0")/check_metrics_file.sh" "$promtool" "$out"
