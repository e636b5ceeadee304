#!/usr/bin/env bash
# Installs what building, running and testing the editor need on Debian 12. Packages
# already present are left alone; apt runs only when something is missing. Packages
# named as arguments are installed too.
set -euo pipefail
packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev libqscintilla2-qt6-dev libpcre2-dev libxkbcommon-dev libxkbcommon-x11-dev
    fonts-liberation
    xvfb xdotool yabasic bwbasic python3
    dbus at-spi2-core python3-pyatspi x11-xserver-utils x11-utils x11-xkb-utils
    orca speech-dispatcher
    desktop-file-utils appstream
    clang libclang-rt-14-dev strace
    "$@"
)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
