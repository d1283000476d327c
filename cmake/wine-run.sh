#!/usr/bin/env bash
# Runs a Windows program of the cross build under wine, in the build's own wine prefix, with the Qt
# for Windows DLLs and the mingw-w64 runtime on its path. The program's windows go to the display
# the caller gives in CORVESSA_WINE_DISPLAY (a private Xvfb), never to the user's.
# Usage: wine-run.sh QT_FOLDER WINE_PREFIX PROGRAM.exe [ARGUMENTS...]
set -euo pipefail
qt=$1
export WINEPREFIX=$2
shift 2
export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
unset WAYLAND_DISPLAY
if [ -n "${CORVESSA_WINE_DISPLAY:-}" ]; then
    export DISPLAY=$CORVESSA_WINE_DISPLAY
else
    unset DISPLAY
fi
# shellcheck source=SCRIPTDIR/wine-path.sh
source "$(dirname "$0")/wine-path.sh"
WINEPATH=$(wine_dll_path "$qt")
export WINEPATH
exec wine "$@"
