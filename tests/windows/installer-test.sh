#!/usr/bin/env bash
# Tries the Windows installer as a user would, in a fresh wine prefix on a private display: a
# silent install, the installed corvessa.exe started on its own (no Qt of the build on its path),
# System Info from the real About window starting the program that wine's registry names, and a
# silent uninstall that leaves nothing behind.
# Usage: installer-test.sh SETUP.exe     (CORVESSA_WINE_DISPLAY: the display to use;
#        CORVESSA_WINDOWS_SCREENSHOT: where to save a picture of the main window, if anywhere)
set -euo pipefail
setup=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(realpath "$(dirname "$setup")")/installer-test
rm -rf "$work"
mkdir -p "$work"

export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset WINEPATH WAYLAND_DISPLAY QT_QPA_PLATFORM QT_PLUGIN_PATH
export DISPLAY=${CORVESSA_WINE_DISPLAY:?a private X display}
trap 'wineserver -k 2>/dev/null || true' EXIT
wineboot -i >/dev/null 2>&1

fail() { echo "installer test: $*" >&2; exit 1; }

folder="$WINEPREFIX/drive_c/Program Files/Corvessa"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Corvessa'
shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Corvessa.lnk"

wine "$setup" /S
wineserver -w
for file in corvessa.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll platforms/qwindows.dll \
    styles/qwindowsvistastyle.dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll \
    translations/qtbase_it.qm qt.conf uninstall.exe; do
    [ -f "$folder/$file" ] || fail "not installed: $file"
done
[ -f "$shortcut" ] || fail "no Start menu entry"
entry=$(wine reg query "$key" 2>/dev/null | tr -d '\r')
for value in "DisplayName    REG_SZ    Corvessa" "DisplayVersion    REG_SZ    1.0.0" \
    "Publisher    REG_SZ    Morvakel" "DisplayIcon    REG_SZ    C:\\Program Files\\Corvessa\\corvessa.exe,0" \
    "UninstallString    REG_SZ    \"C:\\Program Files\\Corvessa\\uninstall.exe\""; do
    grep -qF "$value" <<<"$entry" || fail "uninstall entry lacks: $value"
done

# The system information tool: a stand-in that leaves a mark, named in the registry.
x86_64-w64-mingw32-g++ -O2 -static "$here/standin.cpp" -o "$WINEPREFIX/drive_c/standin.exe"
wine reg add 'HKLM\SOFTWARE\Microsoft\Shared Tools\MSINFO' /v PATH /t REG_SZ \
    /d 'C:\standin.exe' /f >/dev/null

wine "$folder/corvessa.exe" &
main=$(timeout 60 xdotool search --sync --name '^Calcolatore Corvessa - MORVAKEL$' | head -n1) ||
    fail "the main window did not appear"
echo "installer test: main window $main"
if [ -n "${CORVESSA_WINDOWS_SCREENSHOT:-}" ]; then
    "$here/../../scripts/install-deps.sh" imagemagick
    sleep 2
    import -window "$main" "$CORVESSA_WINDOWS_SCREENSHOT"
fi

# "&?", "In&formazioni" from the keyboard: Alt gives the menu bar the keyboard, Left wraps to the
# last menu, Down opens it on its first item.
xdotool windowfocus --sync "$main"
xdotool key --delay 200 alt Left Down Return
timeout 30 xdotool search --sync --name '^Informazioni su Corvessa$' >/dev/null ||
    fail "the About window did not appear"
about=$(xdotool search --name '^Informazioni su Corvessa$' | head -n1)
xdotool windowfocus --sync "$about"
xdotool key --delay 200 alt+s
for _ in $(seq 100); do
    [ -f "$WINEPREFIX/drive_c/standin.exe.ran" ] && break
    sleep 0.2
done
[ -f "$WINEPREFIX/drive_c/standin.exe.ran" ] || fail "System Info did not start the tool"
wineserver -k
wineserver -w

wine "$folder/uninstall.exe" /S
wineserver -w
[ ! -e "$folder" ] || fail "files left behind: $(find "$folder" | head)"
[ ! -e "$shortcut" ] || fail "the Start menu entry was left behind"
if wine reg query "$key" >/dev/null 2>&1; then
    fail "the uninstall entry was left behind"
fi
echo "installer test: passed"
