#!/bin/sh
# The record folder as a link to another place holding a forged reset
# history: `history` and `status` show none of it. Wine shows a symbolic
# link as a reparse point but cannot make one from a Windows program, so
# the link is made here. The same folder, plain, shows the forged reset
# first (Wine cannot tell it from one administrators made), so the forged
# file is one the tool reads.
#   check_record_folder_link.sh WINE_RUN TOOL_EXE
set -u
wine_run=$1 tool=$2
reason="forged by a user without administrator rights"
"$wine_run" "$tool" history >/dev/null 2>&1  # the prefix exists from here on
prefix=$("$wine_run" --where | cut -d' ' -f2-)  # the one this test holds
records="$prefix/drive_c/ProgramData/Tarrow_WDT"
elsewhere=$(mktemp -d)
trap 'rm -rf "$records" "$elsewhere"' EXIT
forge() {
    printf 'Tarrow_WDT reset history 1\ntotal 7\nfirst 1767225600 +0\nreset 1767229200 +0 %s\n' "$reason" \
        >"$1/reset-history.txt"
}

rm -rf "$records"
mkdir "$records"
forge "$records"
shown=$("$wine_run" "$tool" history 2>&1)
if ! printf '%s' "$shown" | grep -q "$reason"; then
    echo "a plain folder's forged history was not read, so this shows nothing:" >&2
    printf '%s\n' "$shown" >&2
    exit 1
fi

rm -rf "$records"
forge "$elsewhere"
ln -s "$elsewhere" "$records"
shown=$("$wine_run" "$tool" history 2>&1)
if printf '%s' "$shown" | grep -q "$reason" || ! printf '%s' "$shown" | grep -q "no watchdog reset recorded"; then
    echo "history shows the forged history behind the link:" >&2
    printf '%s\n' "$shown" >&2
    exit 1
fi
# Without a board beside the program, the metrics are what status still shows.
shown=$("$wine_run" "$tool" status --prometheus 2>&1)
if ! printf '%s\n' "$shown" | grep -q '^tarrow_wdt_watchdog_resets_total 0'; then
    echo "status --prometheus counts the forged resets behind the link:" >&2
    printf '%s\n' "$shown" >&2
    exit 1
fi
echo "history and status show no reset from the folder behind the link"
