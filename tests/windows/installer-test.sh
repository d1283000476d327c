#!/usr/bin/env bash
# Tries the Windows setup and the portable zip as users would, in fresh wine prefixes, on the
# display in CORVESSA_WINE_DISPLAY (a private Xvfb). One part at a time, each a CTest test of its
# own (tests/windows/CMakeLists.txt):
#   installed    the sizes of the setup, the zip and the installed folder; a silent install (files,
#                licences, Start menu entry, Add/Remove Programs entry); the installed program
#                started on its own, System Info in its About window starting the program the
#                registry names; setup and uninstaller against the running program (silent, they
#                change nothing and exit 2; interactive, the setup asks to close it, and Annulla
#                leaves)
#   updates      an older version with a file the newer one no longer ships, replaced by this one
#                in the same folder, then moved to a second folder (one installation, one entry
#                left); an older setup over it refused; a user's own files kept; a silent
#                uninstall that leaves nothing of ours
#   interactive  an install from the keyboard through every page, the finish page starting the
#                program
#   portable     the zip unpacked in a folder whose name has a space and a non-ASCII letter,
#                started from there without writing to the registry
# Usage: installer-test.sh PART WINDOWS_BUILD_FOLDER
set -euo pipefail
part=$1
build=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/../../scripts/lib/wine-env.sh
source "$here/../../scripts/lib/wine-env.sh"
export DISPLAY=${CORVESSA_WINE_DISPLAY:?a private X display}
export LC_ALL=C.UTF-8
unset WINEPATH QT_QPA_PLATFORM QT_PLUGIN_PATH

setup=$(echo "$build"/corvessa-*-setup.exe)
portable=$(echo "$build"/corvessa-*-windows-x64.zip)
if [ ! -f "$setup" ] || [ ! -f "$portable" ]; then
    echo "installer test: no setup and zip in $build: build them first" >&2
    exit 1
fi
version=$(basename "$setup" | sed 's/^corvessa-\(.*\)-setup\.exe$/\1/')
work=$build/installer-test/$part
rm -rf "$work"
mkdir -p "$work/helpers"
trap 'wineserver -k 2>/dev/null || true' EXIT
# Small Windows programs the parts use, in a folder of their own.
for helper in standin testhelper; do
    x86_64-w64-mingw32-g++ -O2 -static "$here/$helper.cpp" -o "$work/helpers/$helper.exe"
done

fail() {
    echo "installer test: FAIL: $*" >&2
    exit 1
}
pass() { echo "installer test: $*"; }

key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Corvessa'
title='^Calcolatore Corvessa - MORVAKEL$'
shortcut() { echo "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Corvessa.lnk"; }
unix_path() { winepath -u "$1" 2>/dev/null; }
entry() { wine reg query "$key" 2>/dev/null | tr -d '\r'; }
entry_value() { entry | sed -n "s/^ *$1 *REG_[A-Z_]* *//p"; }
# A listing of a folder's files with their sizes and times: what "nothing changed" compares.
listing() { (cd "$1" && find . -printf '%p %s %T@\n' | sort); }
# Runs a Windows program and gives its exit code, without stopping the script.
exit_code() {
    local code=0
    wine "$@" || code=$?
    echo "$code"
}
# Waits for an X window whose name matches NAME and gives its id. A search fails outright when a
# window it looks at goes away meanwhile, as wine's short-lived windows do: it is searched again.
wait_for_window() {
    local _ found
    for _ in $(seq $((${2:-60} * 4))); do
        found=$(xdotool search --name "$1" 2>/dev/null | head -n1) || true
        if [ -n "$found" ]; then
            echo "$found"
            return 0
        fi
        sleep 0.25
    done
}
# The texts of the open windows whose title starts with TITLE, and of their controls.
window_text() { wine "$work/helpers/testhelper.exe" text "$1" 2>/dev/null | tr -d '\r'; }
# Waits until a window whose title starts with TITLE shows the line TEXT (a grep pattern).
wait_for_text() {
    local _
    for _ in $(seq $((${3:-60} * 4))); do
        window_text "$1" | grep -q -- "$2" && return 0
        sleep 0.25
    done
    fail "no window \"$1\" showed \"$2\"; open: $(window_text "$1")"
}
# Waits until no process of the prefix runs a program whose path matches PATTERN.
wait_until_ended() {
    local _
    for _ in $(seq 240); do
        pgrep -f -- "$1" >/dev/null || return 0
        sleep 0.25
    done
    fail "still running after a minute: $1"
}
close_all() {
    wineserver -k 2>/dev/null || true
    wineserver -w
}

part_installed() {
    # --- Sizes: what users download, and what the installation takes.
    mib() { echo $((($1 + 1048575) / 1048576)); }
    setup_bytes=$(stat -c %s "$setup")
    zip_bytes=$(stat -c %s "$portable")
    pass "setup $(mib "$setup_bytes") MiB, zip $(mib "$zip_bytes") MiB"
    [ "$setup_bytes" -le $((9 * 1048576)) ] || fail "the setup is larger than 9 MiB: $setup_bytes bytes"

    # --- A silent install.
    wine_new_prefix "$work/prefix"
    [ "$(exit_code "$setup" /S)" = 0 ] || fail "the silent install failed"
    wineserver -w
    folder=$WINEPREFIX/drive_c/Program\ Files/Corvessa
    for file in corvessa.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll platforms/qwindows.dll \
        styles/qwindowsvistastyle.dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll \
        translations/qtbase_it.qm qt.conf uninstall.exe licenses/Corvessa.txt \
        licenses/Qt/LGPL-3.0-only.txt licenses/Qt/GPL-3.0-only.txt licenses/Qt/THIRD-PARTY.txt \
        licenses/GCC-runtime-libraries.txt licenses/mingw-w64-runtime.txt; do
        [ -f "$folder/$file" ] || fail "not installed: $file"
    done
    grep -q "GCC RUNTIME LIBRARY EXCEPTION" "$folder/licenses/GCC-runtime-libraries.txt" ||
        fail "the GCC runtime library exception is not among the licences"
    grep -q "winpthreads" "$folder/licenses/mingw-w64-runtime.txt" ||
        fail "winpthreads' licence is not among the licences"
    installed_bytes=$(du -sb "$folder" | cut -f1)
    pass "installed folder $(mib "$installed_bytes") MiB"
    [ "$installed_bytes" -le $((27 * 1048576)) ] ||
        fail "the installed folder is larger than 27 MiB: $installed_bytes bytes"
    for binary in "$folder"/*.exe "$folder"/*.dll "$folder"/*/*.dll; do
        if x86_64-w64-mingw32-objdump -h "$binary" | grep -q '\.debug_'; then
            fail "not stripped: ${binary#"$folder"/}"
        fi
    done
    [ -f "$(shortcut)" ] || fail "no Start menu entry"
    [ "$(entry_value DisplayName)" = Corvessa ] || fail "entry: $(entry)"
    [ "$(entry_value DisplayVersion)" = "$version" ] || fail "entry: $(entry)"
    [ "$(entry_value Publisher)" = Morvakel ] || fail "entry: $(entry)"
    [ "$(entry_value InstallLocation)" = 'C:\Program Files\Corvessa' ] || fail "entry: $(entry)"
    [ "$(entry_value DisplayIcon)" = 'C:\Program Files\Corvessa\corvessa.exe,0' ] || fail "entry: $(entry)"
    [ "$(entry_value UninstallString)" = '"C:\Program Files\Corvessa\uninstall.exe"' ] ||
        fail "entry: $(entry)"
    size=$(entry_value EstimatedSize)
    [ $((size)) -gt $((installed_bytes / 1024 * 9 / 10)) ] && [ $((size)) -le $((installed_bytes / 1024)) ] ||
        fail "EstimatedSize $size KiB for $installed_bytes bytes"
    pass "installed"

    # --- The installed program on its own, System Info starting the program the registry names.
    cp "$work/helpers/standin.exe" "$WINEPREFIX/drive_c/standin.exe"
    wine reg add 'HKLM\SOFTWARE\Microsoft\Shared Tools\MSINFO' /v PATH /t REG_SZ \
        /d 'C:\standin.exe' /f >/dev/null
    wine "$folder/corvessa.exe" &
    main=$(wait_for_window "$title") && [ -n "$main" ] || fail "the main window did not appear"
    # "&?", "In&formazioni" from the keyboard: Alt gives the menu bar the keyboard, Left wraps to the
    # last menu, Down opens it on its first item.
    xdotool windowfocus --sync "$main"
    xdotool key --delay 200 alt Left Down Return
    about=$(wait_for_window '^Informazioni su Corvessa$' 30) && [ -n "$about" ] ||
        fail "the About window did not appear"
    xdotool windowfocus --sync "$about"
    xdotool key --delay 200 alt+s
    for _ in $(seq 100); do
        [ -f "$WINEPREFIX/drive_c/standin.exe.ran" ] && break
        sleep 0.2
    done
    [ -f "$WINEPREFIX/drive_c/standin.exe.ran" ] || fail "System Info did not start the tool"
    pass "the installed program runs and starts System Info"

    # --- While it runs, neither the setup nor the uninstaller changes anything.
    before=$(listing "$folder")
    [ "$(exit_code "$setup" /S)" = 2 ] || fail "a silent install over the running program did not refuse"
    # Run in place (_?=, whose folder must stand unquoted: wine quotes an argument with a space, so the
    # folder's short name), the uninstaller's own exit code comes back.
    short=$(winepath -s 'C:\Program Files\Corvessa' | tr -d '\r')
    [ "$(exit_code "$folder/uninstall.exe" /S "_?=$short")" = 2 ] ||
        fail "a silent uninstall of the running program did not refuse"
    # Not run in place, the uninstaller runs a copy of itself from the temporary folder and ends.
    wine "$folder/uninstall.exe" /S
    wait_until_ended 'Au_\.exe'
    [ "$(listing "$folder")" = "$before" ] || fail "files changed while the program ran"
    [ "$(entry_value DisplayVersion)" = "$version" ] || fail "the entry changed while the program ran"
    # Interactive, the setup asks; Esc answers Annulla.
    wine "$setup" &
    setup_pid=$!
    question=$(wait_for_window '^Installazione di Corvessa' 30) && [ -n "$question" ] ||
        fail "the setup did not ask to close the running program"
    xdotool windowfocus --sync "$question" key Escape
    code=0
    wait "$setup_pid" || code=$?
    [ "$code" = 2 ] || fail "the setup cancelled at the question exited with $code"
    [ "$(listing "$folder")" = "$before" ] || fail "files changed after cancelling"
    pass "setup and uninstaller leave a running program alone"
    close_all
}

part_updates() {
    # --- Updates. An older version, built from a stage of its own with a file this one no longer
    # ships, is replaced in its folder; then the installation moves to a second folder.
    old_stage=$work/old/Corvessa
    mkdir -p "$work/old"
    cp -a "$build/packaging/windows/stage/Corvessa" "$old_stage"
    echo "shipped by 0.9.0 only" >"$old_stage/obsoleto.txt"
    cmake -DSTAGE="$old_stage" -DLISTS="$work/old" -DSTRIP=x86_64-w64-mingw32-strip \
        -P "$here/../../packaging/windows/stage.cmake" >/dev/null
    makensis -V1 -NOCD -DVERSION=0.9.0 -DOUTFILE="$work/old/setup-0.9.0.exe" -DLISTS="$work/old" \
        "$build/packaging/windows/corvessa.nsi"
    old_setup=$work/old/setup-0.9.0.exe

    wine_new_prefix "$work/prefix-update"
    a=$WINEPREFIX/drive_c/A
    b=$WINEPREFIX/drive_c/B
    [ "$(exit_code "$old_setup" /S '/D=C:\A')" = 0 ] || fail "installing 0.9.0 failed"
    [ -f "$a/obsoleto.txt" ] && [ "$(entry_value DisplayVersion)" = 0.9.0 ] || fail "0.9.0 not installed"
    echo "mie note" >"$a/appunti.txt"
    [ "$(exit_code "$setup" /S)" = 0 ] || fail "the update failed"
    [ ! -e "$a/obsoleto.txt" ] || fail "the update left the older version's file behind"
    [ -f "$a/corvessa.exe" ] && [ -f "$a/appunti.txt" ] || fail "the update is not in the older version's folder"
    [ "$(entry_value DisplayVersion)" = "$version" ] && [ "$(entry_value InstallLocation)" = 'C:\A' ] ||
        fail "entry after the update: $(entry)"
    pass "an update replaces the older version in its folder"

    [ "$(exit_code "$setup" /S '/D=C:\B')" = 0 ] || fail "installing into a second folder failed"
    [ "$(cd "$a" && find . -mindepth 1)" = ./appunti.txt ] ||
        fail "the first folder still holds: $(cd "$a" && find . -mindepth 1 | head)"
    [ -f "$b/corvessa.exe" ] || fail "not installed into the second folder"
    [ "$(entry_value InstallLocation)" = 'C:\B' ] || fail "entry after moving: $(entry)"
    [ "$(wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' 2>/dev/null |
        tr -d '\r' | grep -ci 'corvessa')" = 1 ] || fail "more than one Add/Remove Programs entry"
    pass "a second folder replaces the first installation"

    before=$(listing "$b")
    [ "$(exit_code "$old_setup" /S)" = 2 ] || fail "an older setup over a newer installation did not refuse"
    [ "$(listing "$b")" = "$before" ] && [ "$(entry_value DisplayVersion)" = "$version" ] ||
        fail "an older setup changed the newer installation"
    pass "an older setup leaves a newer installation alone"

    echo "mie note" >"$b/appunti.txt"
    [ "$(exit_code "$b/uninstall.exe" /S '_?=C:\B')" = 0 ] || fail "the silent uninstall failed"
    rm -f "$b/uninstall.exe"  # run in place (_?=), it cannot remove itself
    [ "$(cd "$b" && find . -mindepth 1)" = ./appunti.txt ] ||
        fail "the uninstall left: $(cd "$b" && find . -mindepth 1 | head)"
    [ -f "$a/appunti.txt" ] || fail "the user's file in the first folder is gone"
    [ ! -e "$(shortcut)" ] || fail "the Start menu entry was left behind"
    ! wine reg query "$key" >/dev/null 2>&1 || fail "the uninstall entry was left behind"
    pass "the uninstall removes what was installed and keeps the user's files"
    close_all
}

part_interactive() {
    # --- From the keyboard, through every page: welcome, licence, folder, progress, finish with
    # "Avvia Corvessa" ticked.
    wine_new_prefix "$work/prefix-interactive"
    wine "$setup" &
    page=$(wait_for_window '^Installazione di Corvessa' 60) && [ -n "$page" ] || fail "the setup did not open"
    # Each page, by a text only it shows, then Enter for its default button.
    wait_for_text Installazione "^Questo programma installerà Corvessa"
    xdotool windowfocus --sync "$page" key Return  # Avanti
    wait_for_text Installazione "^Accordo di licenza$"
    xdotool windowfocus --sync "$page" key Return  # Accetto
    wait_for_text Installazione "^Selezione cartella installazione$"
    xdotool windowfocus --sync "$page" key Return  # Installa
    # The progress page goes on to the finish page by itself.
    wait_for_text Installazione "^Avvia Corvessa$" 120
    xdotool windowfocus --sync "$page" key Return  # Chiudi, with "Avvia Corvessa" ticked
    started=$(wait_for_window "$title" 60) && [ -n "$started" ] ||
        fail "the finish page did not start Corvessa"
    pass "an interactive install goes through every page and starts the program"
    close_all
}

part_portable() {
    # --- The portable copy, unpacked where a path has a space and an accented letter.
    wine_new_prefix "$work/prefix-portable"
    registry_before=$(cat "$WINEPREFIX"/*.reg | grep -ci 'corvessa\|Prove citt' || true)
    portable_folder="$WINEPREFIX/drive_c/Prove città"
    mkdir -p "$portable_folder"
    (cd "$portable_folder" && cmake -E tar xf "$portable")
    [ -f "$portable_folder/Corvessa/qt.conf" ] || fail "the zip holds no qt.conf"
    (cd "$WINEPREFIX/drive_c" && wine 'C:\Prove città\Corvessa\corvessa.exe') &
    main=$(wait_for_window "$title") && [ -n "$main" ] || fail "the portable copy did not start"
    close_all
    registry_after=$(cat "$WINEPREFIX"/*.reg | grep -ci 'corvessa\|Prove citt' || true)
    [ "$registry_after" = "$registry_before" ] || fail "the portable copy wrote to the registry"
    pass "the portable copy starts from C:\\Prove città\\Corvessa without writing to the registry"
}

case $part in
installed | updates | interactive | portable) "part_$part" ;;
*) fail "no part \"$part\"" ;;
esac
pass "$part: passed"
