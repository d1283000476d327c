#!/usr/bin/env bash
# The Windows build: Qt for Windows from Debian's source (once per machine, cached), corvessa.exe
# and the test suite cross-built with mingw-w64, the suite run under wine in a "." and a ","
# Windows locale on a private Xvfb, the NSIS installer, and the installed program tried in a fresh
# wine prefix. Nothing opens on the user's display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh g++-mingw-w64-x86-64-posix mingw-w64-tools wine wine64 nsis xvfb xauth \
    xdotool
CORVESSA_QT_WINDOWS=$(scripts/windows-qt.sh)
export CORVESSA_QT_WINDOWS

# The icons are made by the native build's tool.
cmake --preset default >/dev/null
cmake --build --preset default --target corvessa_makeicons
cmake --preset windows
cmake --build --preset windows

# One private X server for every window the tests open.
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp &
xvfb=$!
export WINEPREFIX=$PWD/build/windows/wineprefix
trap 'wineserver -k 2>/dev/null || true; kill $xvfb 2>/dev/null || true' EXIT
export CORVESSA_WINE_DISPLAY=$display
scripts/wine-prefix.sh "$WINEPREFIX"
# Wine takes the Windows locale from the name in LC_ALL.
for setting in C.UTF-8:. it_IT.UTF-8:,; do
    echo "Windows tests in the locale ${setting%:*}, decimal separator \"${setting#*:}\""
    LC_ALL=${setting%:*} CORVESSA_EXPECTED_DECIMAL=${setting#*:} ctest --preset windows
    wineserver -w
done

tests/windows/installer-test.sh build/windows/corvessa-*-setup.exe
