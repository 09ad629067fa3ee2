#!/bin/sh
# Prometheus text in FILE read by promtool: exit 0 and nothing to say.
#   check_metrics_file.sh PROMTOOL FILE
set -u
promtool=$1 file=$2
if [ -z "$promtool" ] || [ ! -x "$promtool" ]; then
    echo "promtool not found: run scripts/get-promtool.sh, then configure again" >&2
    exit 1
fi
if [ ! -s "$file" ]; then
    echo "no metrics in $file" >&2
    exit 1
fi
said=$("$promtool" check metrics <"$file" 2>&1)
status=$?
if [ $status -ne 0 ] || [ -n "$said" ]; then
    echo "promtool (status $status): $said" >&2
    cat -A "$file" >&2
    exit 1
fi
echo "promtool finds nothing to say about $(wc -l <"$file") lines"
