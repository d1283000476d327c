#!/usr/bin/env bash
# Runs a command of the Windows build where its tools are: Debian 13's mingw-w64 (GCC 14), its Qt
# 6.8 host tools (moc, rcc, uic: Qt for Windows is built from Debian 13's Qt 6.8 source and needs
# host tools of its own version), NSIS and wine 10 (the first wine whose UI Automation a test can
# read). On Debian 13 that is the machine itself, which gets the packages below. Elsewhere (Debian
# 12) it is a minimal Debian 13 system made from Debian's package registry once per machine and
# kept in /var/cache/corvessa/debian13-HASH (HASH: of the package list, so that a changed list
# makes a new one); the command runs in it as the user who started it, in a container of its own
# (bubblewrap) that sees the system read-only, and the machine's /tmp, /dev, the user's home
# folder, Corvessa's cache, the project and a release's signing files, each at its own path, and
# ends with it.
# Usage: windows-system.sh COMMAND [ARGUMENT ...]
set -euo pipefail
if [ $# -eq 0 ]; then
    echo "usage: windows-system.sh COMMAND [ARGUMENT ...]" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
project=$(cd "$here/../.." && pwd)

packages=(
    # What every build of the project needs (install-deps.sh's own list): the Windows build makes
    # its icon maker natively.
    cmake ninja-build g++ pkgconf qt6-base-dev qt6-base-dev-tools libgl-dev libxkbcommon-dev
    libxcb1-dev libfontconfig-dev fonts-liberation qt6-translations-l10n
    # Qt for Windows from Debian's source (scripts/lib/windows-qt.sh).
    g++-mingw-w64-x86-64-posix mingw-w64-tools dpkg-dev libwine-dev python3 ca-certificates
    # The setup, its signing, the build's time, and the suite under wine on a private X server
    # (the installer tests make a file immutable with chattr).
    nsis osslsigncode git wine wine64 xvfb xdotool e2fsprogs
)

# Already where the tools are: the command runs here.
if [ -n "${CORVESSA_WINDOWS_SYSTEM:-}" ]; then
    exec "$@"
fi
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
if [ "$codename" = trixie ]; then
    "$here/install-deps.sh" "${packages[@]}" >&2
    CORVESSA_WINDOWS_SYSTEM=$codename exec "$@"
fi

"$here/install-deps.sh" mmdebstrap bubblewrap >&2
hash=$(printf '%s\n' "${packages[@]}" | sha256sum | cut -c1-12)
system=/var/cache/corvessa/debian13-$hash
if [ ! -f "$system/.complete" ]; then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" mkdir -p /var/cache/corvessa
    # One maker at a time; a half-made system from a stopped run is made again.
    "${sudo[@]}" flock "$system.lock" bash -c '
        system=$1
        shift
        [ -f "$system/.complete" ] && exit 0
        echo "Making the Debian 13 system the Windows build runs in ($system, once per machine)" >&2
        rm -rf "$system.work" "$system"
        "$0" mmdebstrap --quiet --mode=root --variant=apt --include="$(IFS=,; echo "$*")" \
            trixie "$system.work"
        # Where the machine'"'"'s cache is seen from inside.
        mkdir -p "$system.work/var/cache/corvessa"
        touch "$system.work/.complete"
        mv "$system.work" "$system"
    ' "$here/quietly.sh" "$system" "${packages[@]}"
fi

# The folders it sees, each at its own path, as the user sees them.
folders=(/tmp /var/cache/corvessa "$project")
if [ -n "${HOME:-}" ] && [ -d "$HOME" ]; then
    folders+=("$HOME")
fi
# A release's signing certificate and key, wherever the environment names them.
for file in "${CORVESSA_SIGN_CERT:-}" "${CORVESSA_SIGN_KEY:-}"; do
    if [ -n "$file" ] && [ -f "$file" ]; then
        folders+=("$(dirname "$(realpath "$file")")")
    fi
done
binds=()
for folder in "${folders[@]}"; do
    binds+=(--bind "$folder" "$folder")
done
# The system's own folders, read-only for everyone; its root an empty folder of the container's
# own, so that each folder above can be seen where it is on the machine.
root=(--tmpfs /)
for entry in "$system"/*; do
    name=${entry##*/}
    case $name in
    # The container's own, or the machine's, or empty in a new system.
    dev | proc | sys | tmp | run | home | root | mnt | media | srv | opt | boot) continue ;;
    esac
    if [ -L "$entry" ]; then
        root+=(--symlink "$(readlink "$entry")" "/$name")
    else
        root+=(--ro-bind "$entry" "/$name")
    fi
done
exec bwrap "${root[@]}" --dev-bind /dev /dev --proc /proc "${binds[@]}" \
    --ro-bind-try /etc/resolv.conf /etc/resolv.conf --chdir "$PWD" \
    --unshare-pid --die-with-parent --setenv CORVESSA_WINDOWS_SYSTEM trixie -- "$@"
