#!/bin/sh
# The shipped alert rules: valid for Prometheus (promtool check rules), and
# each alert firing and not firing on its input series (promtool test rules).
#   check_alert_rules.sh PROMTOOL RULES TESTS
set -u
promtool=$1 rules=$2 tests=$3
if [ -z "$promtool" ] || [ ! -x "$promtool" ]; then
    echo "promtool not found: run scripts/get-promtool.sh, then configure again" >&2
    exit 1
fi
"$promtool" check rules "$rules" || exit 1
"$promtool" test rules "$tests" || exit 1
