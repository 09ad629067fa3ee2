#!/bin/sh
# The program's own `status --prometheus`, as windows_exporter would pick it
# up from a file, read by promtool: exit 0 and nothing to say. Without a
# provider beside the program status says up 0, which is still the format.
#   check_status_prometheus.sh WINE_RUN TOOL_EXE PROMTOOL
set -u
wine_run=$1 tool=$2 promtool=$3
if [ -z "$promtool" ] || [ ! -x "$promtool" ]; then
    echo "promtool not found: run scripts/get-promtool.sh, then configure again" >&2
    exit 1
fi
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$wine_run" "$tool" status --prometheus >"$out" 2>/dev/null
if ! grep -q '^tarrow_wdt_up ' "$out"; then
    echo "no tarrow_wdt_up in the output:" >&2
    cat "$out" >&2
    exit 1
fi
said=$("$promtool" check metrics <"$out" 2>&1)
status=$?
if [ $status -ne 0 ] || [ -n "$said" ]; then
    echo "promtool (status $status): $said" >&2
    cat -A "$out" >&2
    exit 1
fi
echo "promtool finds nothing to say about $(wc -l <"$out") lines"
