#!/usr/bin/env bash
# Runs uia_hears.py in a fresh wine prefix of its own (in the locale LC_ALL names, at the scaling
# and colours wine-env.sh's defaults give), its programs on the display CORVESSA_WINE_DISPLAY, with
# Qt for Windows and the mingw-w64 runtime on wine's path; stops that prefix's wine at the end.
# Usage: uia-hears.sh QT_FOLDER PREFIX PROBE.exe CORVESSA.exe
set -euo pipefail
here=$(dirname "$0")
# shellcheck source=SCRIPTDIR/../../scripts/lib/wine-env.sh
source "$here/../../scripts/lib/wine-env.sh"
qt=$1
prefix=$2
shift 2
wine_new_prefix "$prefix" desktop
trap 'wineserver -k 2>/dev/null || true' EXIT
export DISPLAY=${CORVESSA_WINE_DISPLAY:?the display to run on}
WINEPATH=$(wine_dll_path "$qt")
export WINEPATH
python3 "$here/uia_hears.py" "$@"
