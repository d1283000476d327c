#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Corvessa need. Run as root (or
# with sudo available); does nothing when everything is already installed.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkgconf
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
    # The designed face "MS Sans Serif" is replaced by the metric-compatible Liberation Sans.
    fonts-liberation
    # Qt's own texts in Italian.
    qt6-translations-l10n
)
packages+=("$@")

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
