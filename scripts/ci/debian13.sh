#!/usr/bin/env bash
# Proves the README's test command and the Debian package on Debian 13 ("trixie"), the current
# stable release, from this Debian 12 machine: a fresh minimal trixie system is made from Debian's
# package registry in a temporary folder, the project's files (not its builds) are copied in, and
# there, as root, scripts/test.sh runs, then the package is built, installed, started offscreen
# and removed. Everything the run made goes with that system.
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ "${1:-}" = --inside ]; then
    # In the trixie system, from a copy of the project without its history.
    scripts/test.sh
    echo "Building the package"
    scripts/lib/quietly.sh scripts/package.sh
    deb=$(find build/package/package -maxdepth 1 -name '*.deb')
    echo "Installing $(basename "$deb")"
    DEBIAN_FRONTEND=noninteractive scripts/lib/quietly.sh \
        apt-get install -y --no-install-recommends "./$deb"
    status=0
    QT_QPA_PLATFORM=offscreen timeout 5 /usr/bin/corvessa || status=$?
    if [ "$status" -ne 124 ]; then
        echo "the installed corvessa ended by itself (status $status) instead of staying up" >&2
        exit 1
    fi
    echo "Removing the package"
    scripts/lib/quietly.sh apt-get remove -y corvessa
    if [ -e /usr/bin/corvessa ] || dpkg-query -W corvessa 2>/dev/null | grep -q .; then
        echo "corvessa is still installed after its removal" >&2
        exit 1
    fi
    echo "Debian 13: tests, package install, start and removal passed"
    exit 0
fi

scripts/lib/install-deps.sh mmdebstrap git
files=$(mktemp)
trap 'rm -f "$files"' EXIT
git ls-files -z --cached --others --exclude-standard >"$files"
# The package's file times are the last commit's, which the copy without history cannot read.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
echo "Making a fresh Debian 13 system"
# mmdebstrap makes the system in a temporary folder and mounts /proc, /sys and /dev for its hooks;
# the target /dev/null writes the system nowhere, and the folder goes however the hooks end.
copy_in="mkdir -p \"\$1/src/corvessa\" && tar -C '$PWD' -cf - --null -T '$files' | tar -xf - -C \"\$1/src/corvessa\""
run_inside="chroot \"\$1\" env SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH /src/corvessa/scripts/ci/debian13.sh --inside"
mmdebstrap --quiet --mode=root --variant=apt \
    --customize-hook="$copy_in" --customize-hook="$run_inside" trixie /dev/null
