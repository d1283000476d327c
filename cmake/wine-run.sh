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
# Wine sees the Unix root as drive Z:.
windows_path() { local path=${1//\//\\}; echo "Z:$path"; }
runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
WINEPATH="$(windows_path "$qt/bin");$(windows_path "$runtime")"
WINEPATH+=";$(windows_path /usr/x86_64-w64-mingw32/lib)"
export WINEPATH
exec wine "$@"
