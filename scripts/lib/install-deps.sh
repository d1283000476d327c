#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Corvessa need. Run as root (or
# with sudo available); does nothing when everything is already installed.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkgconf
    qt6-base-dev qt6-base-dev-tools libgl-dev
    # Qt's CMake package looks for it; without it every configure warns.
    libxkbcommon-dev
    # The program asks an X server that refused it why; the X11 tests talk to the X server as
    # another client would.
    libxcb1-dev
    # Start-up reads the font configuration early.
    libfontconfig-dev
    # The designed face "MS Sans Serif" is replaced by the metric-compatible Liberation Sans.
    fonts-liberation
    # Qt's own texts in Italian.
    qt6-translations-l10n
)
packages+=("$@")

# One install at a time, when scripts run side by side (CI builds Qt for Windows in the background).
# The lock is this script itself, which every user can open.
exec 9<"$0"
flock 9

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
        echo "These Debian packages are missing: ${missing[*]}" >&2
        echo "Install them as root (apt-get install ${missing[*]}), or install sudo, then run this again." >&2
        exit 1
    fi
    sudo=(sudo)
fi
# One line says what happens; apt's own output shows only when it fails.
echo "Installing ${#missing[@]} Debian packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
quietly=$(dirname "$0")/quietly.sh
"$quietly" "${sudo[@]}" apt-get update
"$quietly" "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends \
    "${missing[@]}"
