#!/usr/bin/env bash
# Installs what building and testing need on Debian or Ubuntu, skipping
# what is already there.
set -euo pipefail

packages=(
    cmake make
    g++-mingw-w64-x86-64 g++-mingw-w64-i686   # cross compilers (posix flavour used)
    googletest                                  # built from source by the tests
    wine64 xvfb xauth x11-utils imagemagick     # running and looking at the programs
    fonts-wine                                  # Marlett and Tahoma, copied into each prefix
    python3 python3-pefile icoutils llvm        # reading back and packaging the binaries
    clang libclang-rt-14-dev                    # native sanitizer and fuzzer build
    wixl msitools                               # building and reading the MSI
    mono-mcs mono-utils                         # compiling and inspecting the C# binding
    zip unzip
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# promtool checks the tool's Prometheus text; unpacked, not installed.
"$(dirname "$0")/get-promtool.sh"
