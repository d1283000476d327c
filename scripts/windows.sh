#!/usr/bin/env bash
# The Windows build: Qt for Windows from Debian's source (once per machine, cached), corvessa.exe
# and the test suite cross-built with mingw-w64, the setup and the portable zip; then the suite
# under wine, in two locales, and the setup and zip tried as users would: every check a CTest test
# (tests/windows/CMakeLists.txt), on a private Xvfb. Nothing opens on the user's display. All of it
# runs where the Windows build's tools are (scripts/lib/windows-system.sh): on Debian 13, or in a
# Debian 13 system of its own on Debian 12.
# Arguments go to ctest: `scripts/windows.sh -R installer_updates` runs that test alone.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -n "${CORVESSA_WINDOWS_SYSTEM:-}" ] || exec scripts/lib/windows-system.sh "$PWD/scripts/windows.sh" "$@"
SOURCE_DATE_EPOCH=$(scripts/lib/source-date.sh)
export SOURCE_DATE_EPOCH
CORVESSA_QT_WINDOWS=$(scripts/lib/windows-qt.sh)
export CORVESSA_QT_WINDOWS

cmake --preset windows
cmake --build --preset windows

# shellcheck disable=SC2016 # $DISPLAY is the private one, set inside with-display.sh
scripts/lib/with-display.sh -screen 0 1280x1024x24 -- \
    bash -c 'CORVESSA_WINE_DISPLAY=$DISPLAY ctest --preset windows "$@"' windows "$@"
