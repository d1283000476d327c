#!/usr/bin/env bash
# Runs a QtTest program of the cross build under wine, in the wine prefix CORVESSA_WINE_PREFIX (in
# the locale LC_ALL named when its server started), with the Qt for Windows DLLs and the mingw-w64
# runtime on its path, at the screen's dots per inch in CORVESSA_WINE_DPI (96 unless given), in the
# user colours CORVESSA_WINE_COLOURS names ("standard" unless given, or "high-contrast-black"), on
# the Windows and in the apps' colour mode CORVESSA_WINE_WINDOWS names ("win10 light" unless given,
# or "win10 dark", "win11 light", "win11 dark"), and prints its test log. Its windows go to the
# display given in CORVESSA_WINE_DISPLAY (a private Xvfb), never to the user's.
# Usage: wine-run.sh QT_FOLDER PROGRAM.exe [ARGUMENTS...]
set -euo pipefail
# shellcheck source=SCRIPTDIR/../scripts/lib/wine-env.sh
source "$(dirname "$0")/../scripts/lib/wine-env.sh"
qt=$1
shift
wine_use_prefix "${CORVESSA_WINE_PREFIX:?the wine prefix to run in}"
if [ -n "${CORVESSA_WINE_DISPLAY:-}" ]; then
    export DISPLAY=$CORVESSA_WINE_DISPLAY
else
    unset DISPLAY
fi
changed=false
dpi=${CORVESSA_WINE_DPI:-96}
if [ "$(cat "$WINEPREFIX/corvessa-dpi" 2>/dev/null)" != "$dpi" ]; then
    wine_set_dpi "$dpi"
    echo "$dpi" >"$WINEPREFIX/corvessa-dpi"
    changed=true
fi
colours=${CORVESSA_WINE_COLOURS:-standard}
if [ "$(cat "$WINEPREFIX/corvessa-colours" 2>/dev/null || echo standard)" != "$colours" ]; then
    wine_set_colours "$colours"
    echo "$colours" >"$WINEPREFIX/corvessa-colours"
    changed=true
fi
windows=${CORVESSA_WINE_WINDOWS:-win10 light}
if [ "$(cat "$WINEPREFIX/corvessa-windows" 2>/dev/null || echo 'win10 light')" != "$windows" ]; then
    # shellcheck disable=SC2086 # the version and the mode, two words
    wine_set_windows $windows
    echo "$windows" >"$WINEPREFIX/corvessa-windows"
    changed=true
fi
# The settings are in the registry once its server has written them and ended; a program started
# while that server is ending loses its connection to it.
if $changed; then
    wineserver -w
fi
WINEPATH=$(wine_dll_path "$qt")
export WINEPATH
# Under wine the test log written to standard output never arrives (QtTest sends it elsewhere where
# it finds no console); written to a file, it does.
log=$(mktemp --suffix=.txt)
trap 'rm -f "$log"' EXIT
status=0
wine "$@" -o "$(wine_windows_path "$log"),txt" || status=$?
cat "$log"
exit "$status"
