#!/bin/sh
# Gives a Wine prefix the fonts of Debian's fonts-wine. This Wine does not
# look in /usr/share/wine/fonts, so without them Marlett is missing and the
# caption buttons show the letters "0 1 r"; text then uses Tahoma.
#
#   scripts/wine-fonts.sh PREFIX     (after wineboot has made the prefix)
set -eu
fonts=/usr/share/wine/fonts
target="$1/drive_c/windows/Fonts"
[ -d "$target" ] || { echo "wine-fonts: $target does not exist: run wineboot first" >&2; exit 1; }
ls "$fonts"/*.ttf >/dev/null 2>&1 || { echo "wine-fonts: no fonts in $fonts (install fonts-wine)" >&2; exit 1; }
for font in "$fonts"/*.ttf; do
    [ -f "$target/${font##*/}" ] || cp "$font" "$target/"
done
