#!/usr/bin/env bash
# Makes a fresh wine prefix whose programs open their windows in a wine desktop of their own,
# which activates them at once: on a bare X server each activation waits for a window manager
# that is not there. Used for the Windows tests and the Windows start-up benchmark.
# Usage: wine-prefix.sh PREFIX
set -euo pipefail
export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$WINEPREFIX"
DISPLAY='' wineboot -i >/dev/null 2>&1
wine_reg() { DISPLAY='' wine reg add "$@" /f >/dev/null 2>&1; }
wine_reg 'HKCU\Software\Wine\Explorer' /v Desktop /d Default
wine_reg 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x1024
wineserver -w
