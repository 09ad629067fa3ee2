#!/usr/bin/env bash
# Unpacks promtool from Debian's prometheus package into build/tools/, where
# the tests look for it: downloaded, not installed, so no server is set up or
# started. Does nothing when it is there.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
tools="$root/build/tools"
[ -x "$tools/usr/bin/promtool" ] && exit 0

download="$(mktemp -d)"
trap 'rm -rf "$download"' EXIT
(cd "$download" && apt-get download -qq prometheus)
mkdir -p "$tools"
dpkg-deb -x "$download"/prometheus_*.deb "$download/unpacked"
mkdir -p "$tools/usr/bin"
cp "$download/unpacked/usr/bin/promtool" "$tools/usr/bin/promtool"
echo "promtool: $tools/usr/bin/promtool"
