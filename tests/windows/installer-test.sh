#!/usr/bin/env bash
# Tries the Windows setup and the portable zip as users would, in fresh wine prefixes, on the
# display in CORVESSA_WINE_DISPLAY (a private Xvfb). One part at a time: each is a function
# part_NAME below, with what it tries written above it, and CMake registers a CTest test
# installer_NAME for each function it finds here (tests/windows/CMakeLists.txt).
# Usage: installer-test.sh PART WINDOWS_BUILD_FOLDER
set -euo pipefail
TEST="installer test"
PART=$1
BUILD=$(realpath "$2")
WORK=$BUILD/installer-test/$PART
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/setup-tests.sh
source "$here/setup-tests.sh"
part=$PART work=$WORK build=$BUILD
export DISPLAY=${CORVESSA_WINE_DISPLAY:?a private X display}
export LC_ALL=C.UTF-8
unset WINEPATH QT_QPA_PLATFORM QT_PLUGIN_PATH

portable=$(echo "$build"/corvessa-*-windows-x64.zip)
if [ ! -f "$setup" ] || [ ! -f "$portable" ]; then
    echo "installer test: no setup and zip in $build: build them first" >&2
    exit 1
fi
# A part stopped while a folder of its was made unchangeable (chattr +i) leaves it so.
[ ! -d "$work" ] || chattr -R -i "$work" 2>/dev/null || true
rm -rf "$work"
mkdir -p "$work"
trap 'wineserver -k 2>/dev/null || true' EXIT
# The build's small Windows programs (tests/windows/CMakeLists.txt): the stand-in for System Info,
# and the helper that reads windows' texts, holds a file open and starts a command line as written.
standin=${CORVESSA_STANDIN:?the stand-in program}
testhelper=${CORVESSA_TESTHELPER:?the test helper}

title='^Calcolatore Corvessa - MORVAKEL$'
shortcut() { echo "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Corvessa.lnk"; }
# A listing of a folder's files with their sizes and times: what "nothing changed" compares.
listing() { (cd "$1" && find . -printf '%p %s %T@\n' | sort); }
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
window_text() { wine "$testhelper" text "$1" 2>/dev/null | tr -d '\r'; }
# Waits until a window whose title starts with TITLE shows the line TEXT (a grep pattern).
wait_for_text() {
    local _
    for _ in $(seq $((${3:-60} * 4))); do
        window_text "$1" | grep -q -- "$2" && return 0
        sleep 0.25
    done
    fail "no window \"$1\" showed \"$2\"; open: $(window_text "$1")"
}
# The processes of this test's own wine prefix whose command line matches PATTERN: wine hands
# WINEPREFIX to every program it starts, and another run's wine (another clone's tests, a
# developer's own try) has another one.
own_processes() {
    local pid
    for pid in $(pgrep -f -- "$1"); do
        if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
            echo "$pid"
        fi
    done
}
# Waits until no process of the prefix runs a program whose path matches PATTERN.
wait_until_ended() {
    local _
    for _ in $(seq 240); do
        [ -n "$(own_processes "$1")" ] || return 0
        sleep 0.25
    done
    fail "still running after a minute in $WINEPREFIX: $1"
}
# Waits a little for a process of the prefix whose command line matches PATTERN to show, where it
# has not come and gone already.
wait_until_started() {
    local _
    for _ in $(seq 40); do
        [ -z "$(own_processes "$1")" ] || return 0
        sleep 0.05
    done
}
# In the setup that has just been started, Enter on each page (found by a text only it shows) up
# to Installa: Avanti, Accetto, Avanti (whom for: the default, all users, as wine's user is an
# administrator), Installa. Gives the setup's window.
install_from_the_keyboard() {
    local text page
    page=$(wait_for_window '^Installazione di Corvessa' 60) && [ -n "$page" ] || fail "the setup did not open"
    for text in "^Questo programma installerà Corvessa" "^Accordo di licenza$" \
        "^Per chi installare$" "^Selezione cartella installazione$"; do
        wait_for_text Installazione "$text"
        xdotool windowfocus --sync "$page" key Return >&2
    done
    echo "$page"
}
close_all() {
    wineserver -k 2>/dev/null || true
    wineserver -w
}

# The older version, 0.9.0, as a setup of its own made from its stage (make_stage_0_9_0).
old_setup=$work/old/setup-0.9.0.exe
make_old_setup() {
    make_stage_0_9_0 "$work/stage-0.9.0"
    mkdir -p "$work/old"
    cmake -DSTAGE="$work/stage-0.9.0" -DLISTS="$work/old" -DSTRIP=x86_64-w64-mingw32-strip \
        -P "$here/../../packaging/windows/stage.cmake" >/dev/null
    makensis -V1 -WX -NOCD -DVERSION=0.9.0 -DOUTFILE="$old_setup" -DLISTS="$work/old" \
        "$build/packaging/windows/corvessa.nsi"
}
# C:\A of the current prefix, where most parts install.
folder_a() { echo "$WINEPREFIX/drive_c/A"; }
# Installs 0.9.0 into C:\A of a fresh prefix, with a file of the user's beside it.
install_old_into_a() {
    wine_new_prefix "$1"
    local a
    a=$(folder_a)
    [ "$(exit_code "$old_setup" /S '/D=C:\A')" = 0 ] || fail "installing 0.9.0 failed"
    [ "$(whole_version "$a")" = 0.9.0 ] || fail "0.9.0 is not installed whole"
    echo "mie note" >"$a/appunti.txt"
}
# The installation in C:\A is VERSION, whole, with the entry and Start menu entry that name it and
# the user's file; no setup's half-done work is left unless "staging" follows.
expect_whole_in_a() {
    local a
    a=$(folder_a)
    [ "$(whole_version "$a")" = "$1" ] || fail "C:\\A does not hold $1 whole: $(whole_version "$a")"
    [ "$(entry_value DisplayVersion)" = "$1" ] && [ "$(entry_value InstallLocation)" = 'C:\A' ] ||
        fail "the entry does not name $1 in C:\\A: $(entry)"
    [ -f "$(shortcut)" ] || fail "no Start menu entry"
    [ -f "$a/appunti.txt" ] || fail "the user's file is gone"
    [ "${2:-}" = staging ] || [ ! -e "$a/~corvessa-setup" ] || fail "the setup's work folder was left"
}

# The sizes of the setup, the zip and the installed folder; a silent install (files, licences,
# Start menu entry, Add/Remove Programs entry).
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
    [ -f "$folder/uninstall.exe" ] && [ -f "$folder/installed-files.txt" ] || fail "no uninstaller or list"
    program=$folder/$version
    for file in corvessa.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll platforms/qwindows.dll \
        styles/qmodernwindowsstyle.dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll \
        translations/qtbase_it.qm qt.conf licenses/Corvessa.txt \
        licenses/Qt/LGPL-3.0-only.txt licenses/Qt/GPL-3.0-only.txt licenses/Qt/THIRD-PARTY.txt \
        licenses/GCC-runtime-libraries.txt licenses/mingw-w64-runtime.txt; do
        [ -f "$program/$file" ] || fail "not installed: $file"
    done
    grep -q "GCC RUNTIME LIBRARY EXCEPTION" "$program/licenses/GCC-runtime-libraries.txt" ||
        fail "the GCC runtime library exception is not among the licences"
    grep -q "winpthreads" "$program/licenses/mingw-w64-runtime.txt" ||
        fail "winpthreads' licence is not among the licences"
    installed_bytes=$(du -sb "$folder" | cut -f1)
    pass "installed folder $(mib "$installed_bytes") MiB"
    [ "$installed_bytes" -le $((27 * 1048576)) ] ||
        fail "the installed folder is larger than 27 MiB: $installed_bytes bytes"
    for binary in "$folder"/*.exe "$program"/*.exe "$program"/*.dll "$program"/*/*.dll; do
        if x86_64-w64-mingw32-objdump -h "$binary" | grep -q '\.debug_'; then
            fail "not stripped: ${binary#"$folder"/}"
        fi
    done
    [ -f "$(shortcut)" ] || fail "no Start menu entry"
    [ "$(entry_value DisplayName)" = Corvessa ] || fail "entry: $(entry)"
    [ "$(entry_value DisplayVersion)" = "$version" ] || fail "entry: $(entry)"
    [ "$(entry_value Publisher)" = Morvakel ] || fail "entry: $(entry)"
    [ "$(entry_value InstallLocation)" = 'C:\Program Files\Corvessa' ] || fail "entry: $(entry)"
    [ "$(entry_value DisplayIcon)" = "C:\\Program Files\\Corvessa\\$version\\corvessa.exe,0" ] ||
        fail "entry: $(entry)"
    # Run in place, the uninstaller is what whoever runs these commands waits for.
    [ "$(entry_value UninstallString)" = '"C:\Program Files\Corvessa\uninstall.exe" _?=C:\Program Files\Corvessa' ] ||
        fail "entry: $(entry)"
    [ "$(entry_value QuietUninstallString)" = '"C:\Program Files\Corvessa\uninstall.exe" /S _?=C:\Program Files\Corvessa' ] ||
        fail "entry: $(entry)"
    size=$(entry_value EstimatedSize)
    [ $((size)) -gt $((installed_bytes / 1024 * 9 / 10)) ] && [ $((size)) -le $((installed_bytes / 1024)) ] ||
        fail "EstimatedSize $size KiB for $installed_bytes bytes"
    pass "installed"
    close_all
}

# The installed program started on its own, System Info in its About window starting the program
# the registry names; setup and uninstaller against the running program (silent, they change
# nothing and exit 2; interactive, the setup asks to close the copy it names).
part_running() {
    wine_new_prefix "$work/prefix"
    [ "$(exit_code "$setup" /S)" = 0 ] || fail "the silent install failed"
    wineserver -w
    local folder=$WINEPREFIX/drive_c/Program\ Files/Corvessa
    local program=$folder/$version

    # --- The installed program on its own, System Info starting the program the registry names.
    cp "$standin" "$WINEPREFIX/drive_c/standin.exe"
    wine reg add 'HKLM\SOFTWARE\Microsoft\Shared Tools\MSINFO' /v PATH /t REG_SZ \
        /d 'C:\standin.exe' /f >/dev/null
    wine "$program/corvessa.exe" &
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
    wait_until_started 'Au_\.exe'
    wait_until_ended 'Au_\.exe'
    [ "$(listing "$folder")" = "$before" ] || fail "files changed while the program ran"
    [ "$(entry_value DisplayVersion)" = "$version" ] || fail "the entry changed while the program ran"
    # Interactive, the setup asks; Esc answers Annulla.
    wine "$setup" &
    setup_pid=$!
    question=$(wait_for_window '^Installazione di Corvessa' 30) && [ -n "$question" ] ||
        fail "the setup did not ask to close the running program"
    # It names the copy that runs, and no button: their labels are in Windows' own language.
    wait_for_text Installazione "in esecuzione da C:.Program Files.Corvessa.$version.corvessa.exe"
    ! window_text Installazione | grep -q 'Riprova\|Annulla' ||
        fail "the question names a button: $(window_text Installazione)"
    xdotool windowfocus --sync "$question" key Escape
    code=0
    wait "$setup_pid" || code=$?
    [ "$code" = 2 ] || fail "the setup cancelled at the question exited with $code"
    [ "$(listing "$folder")" = "$before" ] || fail "files changed after cancelling"
    pass "setup and uninstaller leave a running program alone"
    close_all
}

# An older version with a file the newer one no longer ships, replaced by this one in the same
# folder; a second folder refused while it is installed (an installation is not moved); an older
# setup over it refused; a user's own files kept; a silent uninstall that leaves nothing of ours.
part_updates() {
    local a
    # --- Updates. An older version, built from a stage of its own with a file this one no longer
    # ships, is replaced in its folder; a second folder is refused and made nowhere.
    make_old_setup

    install_old_into_a "$work/prefix-update"
    a=$(folder_a)
    [ "$(entry_value DisplayVersion)" = 0.9.0 ] || fail "0.9.0 not installed"
    [ "$(exit_code "$setup" /S)" = 0 ] || fail "the update failed"
    [ ! -e "$a/0.9.0" ] || fail "the update left the older version behind"
    [ "$(whole_version "$a")" = "$version" ] && [ -f "$a/appunti.txt" ] ||
        fail "the update is not in the older version's folder"
    [ "$(entry_value DisplayVersion)" = "$version" ] && [ "$(entry_value InstallLocation)" = 'C:\A' ] ||
        fail "entry after the update: $(entry)"
    pass "an update replaces the older version in its folder"

    before=$(listing "$a")
    [ "$(exit_code "$setup" /S '/D=C:\Nuova\B')" = 2 ] || fail "a second folder was not refused"
    [ ! -e "$WINEPREFIX/drive_c/Nuova" ] || fail "the refused second folder was made"
    [ "$(listing "$a")" = "$before" ] && [ "$(entry_value InstallLocation)" = 'C:\A' ] ||
        fail "a refused second folder changed the installation: $(entry)"
    pass "a second folder is refused while the installation is in the first"

    [ "$(exit_code "$old_setup" /S)" = 2 ] || fail "an older setup over a newer installation did not refuse"
    [ "$(listing "$a")" = "$before" ] && [ "$(entry_value DisplayVersion)" = "$version" ] ||
        fail "an older setup changed the newer installation"
    pass "an older setup leaves a newer installation alone"

    # As the entry's QuietUninstallString runs it: in place, waited for.
    [ "$(exit_code "$a/uninstall.exe" /S '_?=C:\A')" = 0 ] || fail "the silent uninstall failed"
    # Run in place, it leaves its own file to filework.exe, which removes it once it has ended.
    wait_until_ended 'filework\.exe'
    [ "$(cd "$a" && find . -mindepth 1)" = ./appunti.txt ] ||
        fail "the uninstall left: $(cd "$a" && find . -mindepth 1 | head)"
    [ ! -e "$(shortcut)" ] || fail "the Start menu entry was left behind"
    ! wine reg query "$key" >/dev/null 2>&1 || fail "the uninstall entry was left behind"
    pass "the uninstall removes what was installed and keeps the user's files"
    close_all
}

# An install from the keyboard through every page, the finish page starting the program; the
# uninstaller's pages.
part_interactive() {
    # --- From the keyboard, through every page: welcome, licence, folder, progress, finish with
    # "Avvia Corvessa" ticked.
    wine_new_prefix "$work/prefix-interactive"
    wine "$setup" &
    local page
    page=$(install_from_the_keyboard) || exit 1
    # The progress page goes on to the finish page by itself.
    wait_for_text Installazione "^Avvia Corvessa$" 120
    xdotool windowfocus --sync "$page" key Return  # Chiudi, with "Avvia Corvessa" ticked
    started=$(wait_for_window "$title" 60) && [ -n "$started" ] ||
        fail "the finish page did not start Corvessa"
    pass "an interactive install goes through every page and starts the program"
    close_all

    # The uninstaller's pages speak of removing.
    wine "$WINEPREFIX/drive_c/Program Files/Corvessa/uninstall.exe" &
    page=$(wait_for_window '^Disinstallazione di Corvessa' 60) && [ -n "$page" ] ||
        fail "the uninstaller did not open"
    wait_for_text Disinstallazione "^Rimozione da:$"
    xdotool windowfocus --sync "$page" key Return  # Disinstalla
    wait_for_text Disinstallazione "^Disinstallazione completata$"
    ! window_text Disinstallazione | grep -q '^Installazione completata$' ||
        fail "the uninstaller speaks of installing: $(window_text Disinstallazione)"
    [ ! -e "$WINEPREFIX/drive_c/Program Files/Corvessa/$version/corvessa.exe" ] || fail "nothing was removed"
    pass "the uninstaller's pages speak of removing"
    close_all
}

# The zip unpacked in a folder whose name has a space and a non-ASCII letter, started from there
# without writing to the registry; running, it does not stop a setup.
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

    # Running from there, it does not stop the setup from installing elsewhere.
    (cd "$WINEPREFIX/drive_c" && wine 'C:\Prove città\Corvessa\corvessa.exe') &
    main=$(wait_for_window "$title") && [ -n "$main" ] || fail "the portable copy did not start again"
    [ "$(exit_code "$setup" /S)" = 0 ] || fail "a portable copy running elsewhere stopped the setup"
    [ -f "$WINEPREFIX/drive_c/Program Files/Corvessa/$version/corvessa.exe" ] || fail "not installed"
    pass "a portable copy running elsewhere does not stop the setup"
    close_all
}

# The setup itself killed while it unpacks and while it installs leaves one version whole; a rerun
# completes it (setup-crash-test.sh stops its file work after every step).
part_interrupted() {
    local a
    # --- The setup itself killed (as by a power cut or the task manager) while it unpacks the
    # new version into its temporary folder, and while it writes the new version's folder. The
    # folder holds one version whole, named by the entry, and the next run completes the update.
    make_old_setup
    local moment whole temp
    for moment in unpacking installing; do
        install_old_into_a "$work/prefix-$moment"
        a=$(folder_a)
        temp=$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/Temp
        wine "$setup" /S &
        for _ in $(seq 2000); do
            case $moment in
            unpacking) compgen -G "$temp/ns*.tmp/payload/program/*.dll" >/dev/null && break ;;
            installing) [ -n "$(find "$a/$version" -name '*.dll' 2>/dev/null)" ] && break ;;
            esac
            sleep 0.01
        done
        wineserver -k 2>/dev/null || true
        wait || true
        whole=$(whole_version "$a")
        [ "$whole" != mixed ] || fail "an update stopped ($moment) left a mix: $(listing "$a")"
        expect_whole_in_a "$whole" staging
        [ "$(exit_code "$setup" /S)" = 0 ] || fail "the update after the one stopped ($moment) failed"
        expect_whole_in_a "$version"
        [ ! -e "$a/0.9.0" ] || fail "the older version is left after the update stopped ($moment)"
        pass "an update stopped ($moment) leaves $whole whole, and the next run completes it"
        close_all
    done
}

# The installation's own folder, Windows' folder and the other kind's installation spelt with \\?\,
# through wine's Z: drive and with "/": the same folders, the same rules; a copy started through
# another spelling counts as running.
part_spellings() {
    local a
    # --- One folder, many spellings: \\?\, wine's Z: drive (the Unix root) and "/" name the
    # installation's own folder (an update in place, never a move that empties it), Windows' folder
    # and the other kind's installation (refused), and a relative folder is refused.
    make_old_setup
    install_old_into_a "$work/prefix"
    a=$(folder_a)
    local c=$WINEPREFIX/drive_c spelling z windows_before
    z=$(wine_windows_path "$c")
    for spelling in '\\?\C:\A' "$z\\A" 'C:/A'; do
        [ "$(exit_code "$setup" /S "/D=$spelling")" = 0 ] || fail "/D=$spelling failed"
        expect_whole_in_a "$version"
    done
    pass "\\\\?\\, Z: and \"/\" spellings of the installation's folder update it in place"

    windows_before=$(find "$c/windows/system32" -maxdepth 1 | sort)
    for spelling in '\\?\C:\windows\system32\Corvessa' "$z\\windows\\Corvessa" 'C:/windows/Corvessa' \
        'rel\Corvessa' 'C:\A\a"b'; do
        [ "$(exit_code "$setup" /S "/D=$spelling")" = 2 ] || fail "/D=$spelling was not refused"
    done
    [ "$(find "$c/windows/system32" -maxdepth 1 | sort)" = "$windows_before" ] || fail "system32 changed"
    [ ! -e "$c/windows/Corvessa" ] && [ ! -e "$c/A/ab" ] && [ ! -e "$c/A/a\"b" ] || fail "a refused folder was made"
    [ -z "$(find "$c" "$build" -maxdepth 3 -name 'Corvessa' -path '*rel*' 2>/dev/null)" ] ||
        fail "a relative folder was made"
    expect_whole_in_a "$version"
    pass "Windows' folder however spelt, a relative folder and a quote are refused"

    # The other kind's installation, spelt otherwise: a setup for the current user leaves it alone.
    local before
    before=$(listing "$a")
    [ "$(exit_code "$setup" /S /CurrentUser '/D=\\?\C:\A')" = 2 ] ||
        fail "a setup for the current user took the installation for all users through \\\\?\\"
    [ "$(exit_code "$setup" /S /CurrentUser "/D=$z\\A")" = 2 ] ||
        fail "a setup for the current user took the installation for all users through Z:"
    [ "$(listing "$a")" = "$before" ] || fail "the installation for all users changed"
    pass "the other kind's installation, however spelt, is refused"

    # A copy started through another spelling of the installation's path counts as running.
    wine "$z\\A\\$version\\corvessa.exe" &
    main=$(wait_for_window "$title") && [ -n "$main" ] || fail "the program did not start"
    [ "$(exit_code "$setup" /S)" = 2 ] || fail "the setup did not see the copy started through Z:"
    [ "$(exit_code "$a/uninstall.exe" /S '_?=\\?\C:\A')" = 2 ] ||
        fail "the uninstaller did not see the copy started through Z:"
    [ "$(listing "$a")" = "$before" ] || fail "the installation changed while it ran"
    pass "a copy started through Z: counts as running, for the setup and the uninstaller"
    close_all
}

# Names in the list of installed files that are patterns, or lead through a link, remove nothing of
# the user's; a link or a stray file as the work folder.
part_lists() {
    # --- The list of installed files, edited: patterns and names through a link remove nothing
    # of the user's and nothing outside; a link as the work folder, and a work folder holding a
    # user's file, are not the setup's.
    wine_new_prefix "$work/prefix"
    local c=$WINEPREFIX/drive_c a
    a=$(folder_a)
    [ "$(exit_code "$setup" /S '/D=C:\A')" = 0 ] || fail "the install failed"
    mkdir -p "$c/Fuori" "$a/mydir"
    echo "fuori" >"$c/Fuori/dato.txt"
    echo "mio" >"$a/mio.txt"
    echo "mio" >"$a/mydir/x.txt"
    echo "mio" >"$a/a"
    ln -s "$c/Fuori" "$a/collegamento"
    printf '%s\r\n' '*.txt' 'mydir\*' '?' 'collegamento\dato.txt' 'collegamento' >>"$a/installed-files.txt"
    [ "$(exit_code "$a/uninstall.exe" /S '_?=C:\A')" = 0 ] || fail "the uninstall failed"
    wait_until_ended 'filework\.exe'
    [ "$(cd "$a" && find . -mindepth 1 | sort | xargs)" = "./a ./collegamento ./mio.txt ./mydir ./mydir/x.txt" ] ||
        fail "after the uninstall the folder holds: $(cd "$a" && find . -mindepth 1 | sort | xargs)"
    [ "$(cat "$c/Fuori/dato.txt")" = fuori ] || fail "a file outside the installation was removed"
    pass "patterns and a link in the list remove nothing but the setup's own files"

    # A link as the work folder: refused before anything changes, what it leads to untouched.
    rm -rf "$a"
    [ "$(exit_code "$setup" /S '/D=C:\A')" = 0 ] || fail "the install failed"
    echo "mie note" >"$a/appunti.txt"
    ln -s "$c/Fuori" "$a/~corvessa-setup"
    local before
    before=$(listing "$a")
    [ "$(exit_code "$setup" /S)" = 2 ] || fail "a link as the work folder was not refused"
    [ "$(listing "$a")" = "$before" ] && [ "$(ls "$c/Fuori")" = dato.txt ] ||
        fail "a link as the work folder changed something"
    [ "$(exit_code "$a/uninstall.exe" /S '_?=C:\A')" = 0 ] || fail "the uninstall failed"
    wait_until_ended 'filework\.exe'
    [ "$(ls "$c/Fuori")" = dato.txt ] || fail "the uninstall followed the link"
    pass "a link as the work folder is refused and never followed"

    # A folder that holds only a work folder with a file of the user's is not empty.
    mkdir -p "$c/Diario/~corvessa-setup"
    echo "caro diario" >"$c/Diario/~corvessa-setup/diario.txt"
    [ "$(exit_code "$setup" /S '/D=C:\Diario')" = 2 ] || fail "a folder with a user's file was taken"
    [ "$(cat "$c/Diario/~corvessa-setup/diario.txt")" = "caro diario" ] || fail "the user's file changed"
    pass "a work folder that holds a user's file makes the folder another's"
    close_all
}

# An installation of the setup of commit 8b14325 (no list of files) updated in place; another
# folder refused while it is there.
part_legacy() {
    # --- The setup of commit 8b14325, which kept no list of files and whose uninstaller removes
    # the entries wholesale: its installation updated in place, also where a file of it cannot
    # go, and another folder refused. No file of it is left for good, the entries name the
    # folder, and its uninstaller is never run.
    local legacy=$work/legacy old_setup_file c program
    mkdir -p "$legacy/lists"
    cp -a "$new_stage" "$legacy/Corvessa"
    cmake -DSTAGE="$legacy/Corvessa" -DLISTS="$legacy/lists" -DSTRIP=x86_64-w64-mingw32-strip \
        -P "$here/legacy/stage-8b14325.cmake" >/dev/null
    sed -e "s|@CORVESSA_APP_ID@|it.morvakel.corvessa|" \
        -e "s|@CORVESSA_ICON@|$build/packaging/icons/corvessa.ico|" \
        -e "s|@CORVESSA_LICENSE@|$here/../../LICENSE|" \
        "$here/legacy/setup-8b14325.nsi.in" >"$legacy/setup.nsi"
    old_setup_file=$legacy/setup-0.8.0.exe
    makensis -V1 -NOCD -DVERSION=0.8.0 -DOUTFILE="$old_setup_file" -DLISTS="$legacy/lists" "$legacy/setup.nsi"
    local where code pf
    for where in same other held; do
        wine_new_prefix "$work/prefix-$where"
        c=$WINEPREFIX/drive_c
        [ "$(exit_code "$old_setup_file" /S)" = 0 ] || fail "installing the setup of 8b14325 failed"
        [ -f "$c/Program Files/Corvessa/corvessa.exe" ] && [ ! -e "$c/Program Files/Corvessa/installed-files.txt" ] ||
            fail "the setup of 8b14325 did not install as it did"
        echo "mie note" >"$c/Program Files/Corvessa/appunti.txt"
        pf=$c/Program\ Files/Corvessa
        if [ "$where" = held ]; then
            # A file of it that opens but cannot go (its folder cannot change): the update names
            # the new version in the entry and keeps the file in its list, for the next
            # uninstall to remove.
            chattr +i "$pf/platforms"
            code=$(exit_code "$setup" /S)
            chattr -i "$pf/platforms"
            [ "$code" = 3 ] || fail "the update leaving a file of 8b14325 exited $code"
            [ "$(entry_value DisplayVersion)" = "$version" ] &&
                [ "$(entry_value InstallLocation)" = 'C:\Program Files\Corvessa' ] ||
                fail "after the update leaving a file: $(entry)"
            grep -q '^file=.* platforms\\qwindows.dll' "$pf/installed-files.txt" ||
                fail "the list does not name the file left: $(cat "$pf/installed-files.txt")"
            # (_?= as the entry writes it, unquoted: wine would quote an argument with a blank.)
            code=$(exit_code "$testhelper" run "$(entry_value QuietUninstallString)")
            [ "$code" = 0 ] || fail "the uninstall after the update leaving a file exited $code"
            wait_until_ended 'filework\.exe'
            [ "$(cd "$pf" && find . -mindepth 1 | sort | xargs)" = ./appunti.txt ] && [ -z "$(entry)" ] ||
                fail "the uninstall left $(cd "$pf" && find . -mindepth 1 | sort | xargs), entry: $(entry)"
            pass "a file of 8b14325 that could not go is kept in the list, and the uninstall takes it"
            close_all
            continue
        fi
        if [ "$where" = same ]; then
            [ "$(exit_code "$setup" /S)" = 0 ] || fail "the update in place failed"
            [ "$(entry_value InstallLocation)" = 'C:\Program Files\Corvessa' ] || fail "entry: $(entry)"
            [ "$(cd "$c/Program Files/Corvessa" && find . -mindepth 1 -maxdepth 1 | sort | xargs)" = \
                "./$version ./appunti.txt ./installed-files.txt ./uninstall.exe" ] ||
                fail "after the update in place: $(cd "$c/Program Files/Corvessa" && find . -mindepth 1 -maxdepth 1 | sort | xargs)"
            program=$c/Program\ Files/Corvessa/$version
        else
            local before
            before=$(listing "$c/Program Files/Corvessa")
            [ "$(exit_code "$setup" /S '/D=C:\B')" = 2 ] || fail "another folder was not refused"
            [ ! -e "$c/B" ] && [ "$(listing "$c/Program Files/Corvessa")" = "$before" ] &&
                [ "$(entry_value InstallLocation)" = 'C:\Program Files\Corvessa' ] ||
                fail "refusing another folder changed the installation: $(entry)"
            [ "$(entry_value DisplayVersion)" = 0.8.0 ] || fail "entry: $(entry)"
            [ -f "$(shortcut)" ] || fail "the Start menu entry is gone ($where)"
            pass "the installation of the setup of 8b14325 stays where it is: another folder refused"
            close_all
            continue
        fi
        [ -f "$(shortcut)" ] || fail "the Start menu entry is gone ($where)"
        [ "$(entry_value DisplayVersion)" = "$version" ] || fail "entry: $(entry)"
        cmp -s "$program/corvessa.exe" "$new_stage/corvessa.exe" || fail "the program is not there ($where)"
        pass "the installation of the setup of 8b14325 replaced in its folder, entries kept"
        close_all
    done
}

# A file held open without sharing: the update fails, silent or interactive, and leaves the older
# version whole; so does a silent uninstall.
part_locked() {
    local a
    # --- A file held open without sharing, as virus scanners and backup tools do: the update
    # fails, silent with a non-zero exit code, interactive with the question, and leaves the older
    # version whole; once the file is free, it completes.
    make_old_setup
    install_old_into_a "$work/prefix"
    a=$(folder_a)
    wine "$testhelper" hold 'C:\A\0.9.0\Qt6Widgets.dll' &
    for _ in $(seq 200); do
        [ -f "$a/0.9.0/Qt6Widgets.dll.held" ] && break
        sleep 0.1
    done
    rm -f "$a/0.9.0/Qt6Widgets.dll.held"
    code=$(exit_code "$setup" /S)
    [ "$code" != 0 ] || fail "the update with a file held open exited 0"
    expect_whole_in_a 0.9.0
    pass "a silent update with a file held open exits $code and leaves 0.9.0 whole"

    wine "$setup" &
    setup_pid=$!
    install_from_the_keyboard >/dev/null
    wait_for_text Installazione "^Non è possibile sostituire C:.A.0.9.0.Qt6Widgets.dll: il file è aperto"
    question=$(xdotool search --name '^Installazione di Corvessa' | tail -n1)
    xdotool windowfocus --sync "$question" key Escape
    code=0
    wait "$setup_pid" || code=$?
    [ "$code" != 0 ] || fail "the update given up exited 0"
    expect_whole_in_a 0.9.0
    pass "interactive, it asks to retry or give up; given up, 0.9.0 is whole"

    # The uninstaller, as the entry's QuietUninstallString runs it: exit 2, list and entry kept.
    code=$(exit_code "$a/uninstall.exe" /S '_?=C:\A')
    [ "$code" = 2 ] || fail "a silent uninstall with a file held open exited $code"
    expect_whole_in_a 0.9.0
    pass "a silent uninstall with a file held open exits 2 and keeps 0.9.0 whole with its entry"

    close_all
    [ "$(exit_code "$setup" /S)" = 0 ] || fail "the update with the file free failed"
    expect_whole_in_a "$version"
    pass "with the file free, the update completes"
}

# Folders that are not the setup's refused; /D= in the forms quoting gives.
part_folders() {
    # --- Folders that are not the setup's to take are refused (exit 2, nothing written); /D= in
    # the forms quoting gives installs exactly where it says.
    wine_new_prefix "$work/prefix"
    local c=$WINEPREFIX/drive_c other listing_before windows_before
    other=$c/Altro
    mkdir -p "$other/platforms"
    for file in Qt6Core.dll qt.conf platforms/qwindows.dll uninstall.exe; do
        echo "di un altro programma" >"$other/$file"
    done
    echo "un file" >"$c/file.txt"
    # What another program's folder and a file hold: nothing of them may change.
    others() { listing "$other" && md5sum "$c/file.txt"; }
    listing_before=$(others)
    windows_before=$(find "$c/windows" -maxdepth 1 | sort)
    for folder in 'C:\' 'C:\windows' 'C:\windows\Corvessa' 'C:\Program Files' 'C:\Altro' \
        'C:\file.txt'; do
        [ "$(exit_code "$setup" /S "/D=$folder")" = 2 ] || fail "/D=$folder was not refused"
    done
    [ "$(others)" = "$listing_before" ] ||
        fail "another program's folder or a file changed"
    [ "$(find "$c/windows" -maxdepth 1 | sort)" = "$windows_before" ] || fail "the Windows folder changed"
    ! wine reg query "$key" >/dev/null 2>&1 || fail "a refused setup wrote its entry"
    [ ! -e "$c/Program Files/Corvessa" ] || fail "a refused setup installed into Program Files"
    pass "a drive's root, Windows, Program Files, another program's folder and a file are refused"
    # Interactive, the folder page says why and stays.
    wine "$setup" '/D=C:\windows' &
    install_from_the_keyboard >/dev/null
    wait_for_text Installazione "^Corvessa non può essere installato nella cartella di Windows"
    close_all
    [ "$(find "$c/windows" -maxdepth 1 | sort)" = "$windows_before" ] || fail "the Windows folder changed"
    pass "on the folder page, the reason"

    # /D="..." as a command line written by hand has it, whole.
    local raw
    raw="\"$(wine_windows_path "$setup")\" /S /D=\"C:\\Programmi\\Città di prova\""
    [ "$(exit_code "$testhelper" run "$raw")" = 0 ] || fail "$raw failed"
    # (reg writes the value in the console's code page: "à" may come out as another character.)
    [[ "$(entry_value InstallLocation)" == 'C:\Programmi\Citt'?' di prova' ]] &&
        [ -f "$c/Programmi/Città di prova/$version/corvessa.exe" ] || fail "$raw installed elsewhere: $(entry)"
    # Another folder while it is installed is refused; once it is removed, "/D=..." as wine,
    # like Windows' own quoting, writes an argument with a space.
    [ "$(exit_code "$setup" /S '/D=C:\Prove due')" = 2 ] || fail "another folder was not refused"
    [ ! -e "$c/Prove due" ] || fail "the refused folder was made"
    raw="\"C:\\Programmi\\Città di prova\\uninstall.exe\" /S _?=C:\\Programmi\\Città di prova"
    [ "$(exit_code "$testhelper" run "$raw")" = 0 ] || fail "$raw failed"
    [ "$(exit_code "$setup" /S '/D=C:\Prove due')" = 0 ] || fail "\"/D=C:\\Prove due\" failed"
    [ "$(entry_value InstallLocation)" = 'C:\Prove due' ] && [ -f "$c/Prove due/$version/corvessa.exe" ] ||
        fail "\"/D=C:\\Prove due\" installed elsewhere: $(entry)"
    [ ! -e "$c/Programmi/Città di prova/$version/corvessa.exe" ] || fail "the first folder was not removed"
    [ ! -e "$c/Program Files/Corvessa" ] || fail "installed into Program Files"
    raw="\"C:\\Prove due\\uninstall.exe\" /S _?=C:\\Prove due"
    [ "$(exit_code "$testhelper" run "$raw")" = 0 ] || fail "uninstalling failed"
    [ "$(others)" = "$listing_before" ] ||
        fail "another program's folder changed after an install and uninstall"
    pass "/D=\"...\" and \"/D=...\" install where they say"
    close_all
}

# A second setup while one runs.
part_together() {
    # --- One setup at a time: while one shows its pages, a second one refuses (silent: exit 2);
    # interactive, it says why.
    wine_new_prefix "$work/prefix"
    wine "$setup" &
    wait_for_text Installazione "^Questo programma installerà Corvessa"
    [ "$(exit_code "$setup" /S '/D=C:\B')" = 2 ] || fail "a second silent setup did not refuse"
    [ ! -e "$WINEPREFIX/drive_c/B" ] || fail "the second setup wrote its folder"
    wine "$setup" &
    wait_for_text Installazione "^È già in corso un'installazione o una rimozione di Corvessa"
    pass "a second setup refuses while one runs"
    close_all
}

# An install and uninstall for the current user: nothing under HKLM or Program Files; beside an
# installation for all users, which it leaves alone.
part_per_user() {
    # --- For the current user: nothing under HKLM or Program Files, everything in the user's
    # profile; no administrator rights asked, by the setup or its uninstaller.
    wine_new_prefix "$work/prefix"
    grep -aq 'level="asInvoker"' "$setup" || fail "the setup asks for rights at start"
    local machine_before files_before profile
    close_all
    machine_before=$(grep -ci corvessa "$WINEPREFIX/system.reg" || true)
    files_before=$(listing "$WINEPREFIX/drive_c/Program Files"; listing "$WINEPREFIX/drive_c/ProgramData")
    [ "$(exit_code "$setup" /S /CurrentUser)" = 0 ] || fail "the install for the current user failed"
    profile=$WINEPREFIX/drive_c/users/$(id -un)/AppData
    [ -f "$profile/Local/Programs/Corvessa/$version/corvessa.exe" ] || fail "not in %LOCALAPPDATA%\\Programs"
    [ -f "$profile/Roaming/Microsoft/Windows/Start Menu/Programs/Corvessa.lnk" ] ||
        fail "no Start menu entry of the user's"
    grep -aq 'level="asInvoker"' "$profile/Local/Programs/Corvessa/uninstall.exe" ||
        fail "the uninstaller asks for rights at start"
    wine reg query "$user_key" /v InstallLocation 2>/dev/null | tr -d '\r' |
        grep -q 'AppData\\Local\\Programs\\Corvessa$' || fail "no entry under HKCU"
    close_all
    [ "$(grep -ci corvessa "$WINEPREFIX/system.reg" || true)" = "$machine_before" ] ||
        fail "the install for the current user wrote under HKLM"
    [ "$(listing "$WINEPREFIX/drive_c/Program Files"; listing "$WINEPREFIX/drive_c/ProgramData")" = \
        "$files_before" ] || fail "the install for the current user wrote outside the profile"
    pass "installed for the current user, in the profile and under HKCU only"

    # Beside an installation for all users, which it names and leaves alone.
    [ "$(exit_code "$setup" /S /AllUsers)" = 0 ] || fail "the install for all users failed"
    local all_users=$WINEPREFIX/drive_c/Program\ Files/Corvessa machine_files
    machine_files=$(listing "$all_users")
    [ "$(exit_code "$setup" /S /CurrentUser)" = 0 ] || fail "the update for the current user failed"
    [ "$(exit_code "$setup" /S /CurrentUser '/D=C:\Program Files\Corvessa')" = 2 ] ||
        fail "a setup for the current user took the installation for all users"
    [ "$(listing "$all_users")" = "$machine_files" ] && [ "$(entry_value InstallLocation)" = 'C:\Program Files\Corvessa' ] ||
        fail "a setup for the current user changed the installation for all users"
    pass "a setup for the current user leaves the installation for all users alone"

    local folder
    folder='C:\users\'$(id -un)'\AppData\Local\Programs\Corvessa'
    [ "$(exit_code "$profile/Local/Programs/Corvessa/uninstall.exe" /S "_?=$folder")" = 0 ] ||
        fail "the uninstall for the current user failed"
    wait_until_ended 'filework\.exe'
    [ ! -e "$profile/Local/Programs/Corvessa" ] ||
        fail "the uninstall left: $(find "$profile/Local/Programs/Corvessa")"
    [ ! -e "$profile/Roaming/Microsoft/Windows/Start Menu/Programs/Corvessa.lnk" ] ||
        fail "the user's Start menu entry was left"
    ! wine reg query "$user_key" >/dev/null 2>&1 || fail "the entry under HKCU was left"
    [ "$(listing "$all_users")" = "$machine_files" ] && [ -f "$(shortcut)" ] && [ -n "$(entry)" ] ||
        fail "the uninstall for the current user changed the installation for all users"
    pass "the uninstall for the current user removes its own and nothing else"
    close_all
}

# What the setup finds in a folder proves nothing by itself: a journal it did not write, another
# program's list, an entry that names another program's folder, or a folder with no installation
# never make it remove, replace or link anything.
part_ownership() {
    wine_new_prefix "$work/prefix"
    local c=$WINEPREFIX/drive_c a before victim_before code
    a=$(folder_a)
    [ "$(exit_code "$setup" /S '/D=C:\A')" = 0 ] || fail "the install failed"
    echo "mie note" >"$a/appunti.txt"
    mkdir -p "$c/Vittima" "$a/Archivio"
    echo "segreto" >"$c/Vittima/segreto.txt"
    echo "importante" >"$c/Vittima/importante.txt"
    echo "lettera" >"$a/Archivio/lettera.txt"
    victim_before=$(listing "$c/Vittima")
    # A journal planted in the installation, reaching outside it and into a folder of the user's.
    local slot
    for slot in "$version" Archivio; do
        mkdir -p "$a/~corvessa-setup"
        printf '%s\r\n' format=2 kind=all "version=$version" "slot=$slot" \
            "old=$(sha256sum <"$c/Vittima/segreto.txt" | cut -d' ' -f1) 8 ..\Vittima\segreto.txt" \
            "link=$(sha256sum <"$c/Vittima/importante.txt" | cut -d' ' -f1) 11 C:\Vittima\importante.lnk" \
            >"$a/~corvessa-setup/journal.txt"
        before=$(listing "$a")
        code=$(exit_code "$setup" /S)
        [ "$code" = 2 ] || fail "the setup with a planted journal (slot $slot) exited $code"
        [ "$(listing "$a")" = "$before" ] && [ "$(listing "$c/Vittima")" = "$victim_before" ] ||
            fail "a planted journal (slot $slot) changed a file"
        expect_whole_in_a "$version" staging
    done
    # The same journal does not make a folder of the user's the setup's.
    mkdir -p "$c/Dati/Foto"
    echo "mare" >"$c/Dati/Foto/mare.jpg"
    cp -a "$a/~corvessa-setup" "$c/Dati/"
    before=$(listing "$c/Dati")
    [ "$(exit_code "$setup" /S '/D=C:\Dati')" = 2 ] || fail "a folder with a planted journal was taken"
    [ "$(listing "$c/Dati")" = "$before" ] || fail "the user's folder changed"
    # The uninstall, as the entry's QuietUninstallString runs it, removes the installation and
    # leaves the journal where it found it.
    code=$(exit_code "$a/uninstall.exe" /S '_?=C:\A')
    [ "$code" = 0 ] || fail "the uninstall beside a planted journal exited $code"
    wait_until_ended 'filework\.exe'
    [ "$(cd "$a" && find . -mindepth 1 | sort | xargs)" = \
        "./Archivio ./Archivio/lettera.txt ./appunti.txt ./~corvessa-setup ./~corvessa-setup/journal.txt" ] ||
        fail "beside a planted journal the uninstall left: $(cd "$a" && find . -mindepth 1 | sort | xargs)"
    [ "$(listing "$c/Vittima")" = "$victim_before" ] || fail "the uninstall changed C:\\Vittima"
    pass "a planted journal is left alone and named: nothing outside or of the user's is touched"
    [ "$(exit_code "$setup" /S '/D=C:\A2')" = 0 ] || fail "the install failed"
    a=$c/A2

    # Another program's folder with a list of its own.
    mkdir -p "$c/Strumenti/dati"
    echo "strumento" >"$c/Strumenti/strumento.exe"
    echo "config" >"$c/Strumenti/dati/config.ini"
    echo "leggimi" >"$c/Strumenti/leggimi.txt"
    printf '%s\r\n' strumento.exe 'dati\config.ini' leggimi.txt >"$c/Strumenti/installed-files.txt"
    before=$(listing "$c/Strumenti")
    [ "$(exit_code "$setup" /S '/D=C:\Strumenti')" = 2 ] || fail "another program's folder was taken"
    # The installed uninstaller aimed at it, and at a folder of another program's uninstaller.
    mkdir -p "$c/AltroProgramma"
    echo "altro" >"$c/AltroProgramma/uninstall.exe"
    [ "$(exit_code "$a/uninstall.exe" /S '_?=C:\Strumenti')" = 2 ] ||
        fail "the uninstaller took another program's folder"
    [ "$(exit_code "$a/uninstall.exe" /S '_?=C:\AltroProgramma')" = 2 ] ||
        fail "the uninstaller took a folder with no installation"
    [ "$(listing "$c/Strumenti")" = "$before" ] && [ "$(cat "$c/AltroProgramma/uninstall.exe")" = altro ] ||
        fail "another program's files changed"
    pass "another program's list, and a folder without an installation, are not taken"

    # The entry of the current user naming another Qt program's folder.
    mkdir -p "$c/QtApp/platforms"
    for file in Qt6Core.dll Qt6Gui.dll qt.conf platforms/qwindows.dll uninstall.exe; do
        echo "di QtApp" >"$c/QtApp/$file"
    done
    before=$(listing "$c/QtApp")
    wine_reg_add "$user_key" /v InstallLocation /d 'C:\QtApp'
    wine_reg_add "$user_key" /v DisplayVersion /d 0.1.0
    code=$(exit_code "$setup" /S /CurrentUser)
    [ "$code" = 2 ] || fail "a setup for the current user, its entry naming QtApp, exited $code"
    [ "$(listing "$c/QtApp")" = "$before" ] || fail "the entry's folder of another program changed"
    # The same in the entry for all users, as an administrator's setup would update it. Installed
    # elsewhere, the setup finds the Start menu entry of C:\A2, whose entry this one overwrote:
    # not its own, it stays (exit 3, named).
    wine_reg_add "$key" /v InstallLocation /d 'C:\QtApp'
    code=$(exit_code "$setup" /S /AllUsers)
    [ "$code" = 2 ] || fail "a setup for all users, its entry naming QtApp, exited $code"
    local a2_link
    a2_link=$(sha256sum <"$(shortcut)")
    code=$(exit_code "$setup" /S /AllUsers '/D=C:\Nuova')
    [ "$code" = 3 ] || fail "a setup for all users elsewhere, its entry naming QtApp, exited $code"
    [ "$(whole_version "$c/Nuova")" = "$version" ] || fail "not installed into C:\\Nuova"
    [ "$(sha256sum <"$(shortcut)")" = "$a2_link" ] || fail "C:\\A2's Start menu entry was replaced"
    [ "$(listing "$c/QtApp")" = "$before" ] || fail "the entry's folder of another program changed"
    pass "an entry that names another program's folder does not make it Corvessa's"

    # An administrator's setup for all users pointed at another user's own installation (made
    # here for the current user, whose entry then goes: another user's is not in reach).
    wine reg delete "$user_key" /f >/dev/null 2>&1
    [ "$(exit_code "$setup" /S /CurrentUser '/D=C:\MiaCopia')" = 0 ] || fail "the install for the user failed"
    wine reg delete "$user_key" /f >/dev/null 2>&1
    before=$(listing "$c/MiaCopia")
    [ "$(exit_code "$setup" /S /AllUsers '/D=C:\MiaCopia')" = 2 ] ||
        fail "a setup for all users took a user's installation"
    [ "$(listing "$c/MiaCopia")" = "$before" ] || fail "the user's installation changed"
    pass "a setup for all users leaves a user's installation alone"
    close_all
}

# Refusals that change nothing: a folder with a name Windows does not allow, another user's
# installation, an entry whose folder ends in "\\" while the program runs from it.
part_refusals() {
    wine_new_prefix "$work/prefix"
    local c=$WINEPREFIX/drive_c given a before code
    # --- A name no folder may have, inside the path: no folder before it is made.
    for given in 'C:\Nuova\LPT1\Corvessa' 'C:\Dati\COM1\x' 'C:\Prove \Corvessa'; do
        code=$(exit_code "$setup" /S "/D=$given")
        [ "$code" = 2 ] || fail "/D=$given exited $code"
    done
    for given in Nuova Dati 'Prove '; do
        [ ! -e "$c/$given" ] || fail "a refused folder made C:\\$given"
    done
    pass "a device name or a trailing blank in the folder is refused, and no folder is made"

    # --- Another user's installation for the current user, in a folder every user may write:
    # refused for this user, whose own entry names nothing, and left as it is.
    [ "$(exit_code "$setup" /S /CurrentUser '/D=C:\Condivisa\Corvessa')" = 0 ] ||
        fail "the install for the current user failed"
    sed -i 's/^user=S-[0-9-]*\r$/user=S-1-5-21-1000-2000-3000-1001\r/' "$c/Condivisa/Corvessa/installed-files.txt"
    grep -q '^user=S-1-5-21-1000-2000-3000-1001' "$c/Condivisa/Corvessa/installed-files.txt" ||
        fail "the list does not say whose the installation is"
    wine reg delete "$user_key" /f >/dev/null 2>&1
    before=$(listing "$c/Condivisa")
    code=$(exit_code "$setup" /S /CurrentUser '/D=C:\Condivisa\Corvessa')
    [ "$code" = 2 ] || fail "a setup over another user's installation exited $code"
    code=$(exit_code "$c/Condivisa/Corvessa/uninstall.exe" /S '_?=C:\Condivisa\Corvessa')
    [ "$code" = 2 ] || fail "an uninstall of another user's installation exited $code"
    [ "$(listing "$c/Condivisa")" = "$before" ] || fail "another user's installation changed"
    pass "another user's installation is neither updated nor removed"

    # --- The entry's folder written with a trailing "\" while Corvessa runs from it: the
    # setup sees it running there and changes nothing.
    [ "$(exit_code "$setup" /S '/D=C:\A')" = 0 ] || fail "the install into C:\\A failed"
    a=$(folder_a)
    wine_reg_add "$key" /v InstallLocation /d 'C:\A\'
    wine "$a/$version/corvessa.exe" &
    wait_for_window "$title" >/dev/null
    before=$(listing "$a")
    code=$(exit_code "$setup" /S)
    [ "$code" = 2 ] || fail "a setup over the program running from C:\\A\\ exited $code"
    [ "$(listing "$a")" = "$before" ] || fail "files changed under the running program"
    pass "an entry's folder ending in \"\\\" still finds the program that runs from it"
    close_all
}

# What the setup owns, it proves: a list that is gone is still known, a user's own Start menu link
# of the same name is kept.
part_owned() {
    wine_new_prefix "$work/prefix"
    local c=$WINEPREFIX/drive_c a code
    a=$(folder_a)
    [ "$(exit_code "$setup" /S '/D=C:\A')" = 0 ] || fail "the install into C:\\A failed"

    # --- The list deleted (by the user or a scanner): the uninstall still removes what it
    # records, as the entry keeps it.
    echo "mie note" >"$a/appunti.txt"
    rm "$a/installed-files.txt"
    code=$(exit_code "$a/uninstall.exe" /S '_?=C:\A')
    [ "$code" = 0 ] || fail "the uninstall without its list exited $code"
    wait_until_ended 'filework\.exe'
    [ "$(cd "$a" && find . -mindepth 1)" = ./appunti.txt ] ||
        fail "without its list the uninstall left: $(cd "$a" && find . -mindepth 1 | head -n3 | xargs)"
    ! wine reg query "$key" >/dev/null 2>&1 || fail "the entry was left"
    pass "a deleted list does not leave the installation behind"

    # --- The user's own Start menu link to a portable copy, of the same name: kept by the setup
    # (which says so) and by the uninstall.
    local menu link_bytes
    menu="$c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
    mkdir -p "$menu"
    wine "$testhelper" link 'C:\users\'"$(id -un)"'\AppData\Roaming\Microsoft\Windows\Start Menu\Programs\Corvessa.lnk' \
        'C:\Portabile\corvessa.exe' --mia
    [ -f "$menu/Corvessa.lnk" ] || fail "the user's link was not made"
    link_bytes=$(sha256sum <"$menu/Corvessa.lnk")
    code=$(exit_code "$setup" /S /CurrentUser)
    [ "$code" = 3 ] || fail "the install beside the user's own link exited $code"
    [ "$(sha256sum <"$menu/Corvessa.lnk")" = "$link_bytes" ] || fail "the setup replaced the user's link"
    local folder
    folder='C:\users\'$(id -un)'\AppData\Local\Programs\Corvessa'
    code=$(exit_code "$(unix_path "$folder")/uninstall.exe" /S "_?=$folder")
    [ "$code" = 0 ] || fail "the uninstall beside the user's own link exited $code"
    wait_until_ended 'filework\.exe'
    [ "$(sha256sum <"$menu/Corvessa.lnk" 2>/dev/null)" = "$link_bytes" ] ||
        fail "the uninstall removed the user's link"
    [ -z "$(find "$menu" -name '~*')" ] || fail "drafts left in the Start menu: $(find "$menu" -name '~*')"
    pass "a user's own Start menu link of the same name stays"
    close_all
}

# An uninstall that cannot finish, started as Explorer starts it (without _?=): the entry keeps a
# command that works, and the message, whole, names what stayed.
part_partial() {
    wine_new_prefix "$work/prefix"
    local a uninstaller icon page
    a=$(folder_a)
    [ "$(exit_code "$setup" /S '/D=C:\A')" = 0 ] || fail "the install into C:\\A failed"
    chattr +i "$a/$version/platforms"
    wine "$a/uninstall.exe" &
    page=$(wait_for_window '^Disinstallazione di Corvessa' 60) && [ -n "$page" ] ||
        fail "the uninstaller did not open"
    wait_for_text Disinstallazione "^Rimozione da:$"
    xdotool windowfocus --sync "$page" key Return  # Disinstalla
    # Its message names the file that stayed, on a line of its own. OK on it, the window made last.
    wait_for_text Disinstallazione '^C:.A.'"$version"'.platforms.qwindows\.dll: ' 60
    local message
    message=$(xdotool search --name '^Disinstallazione di Corvessa' | sort -n | tail -n1)
    xdotool windowfocus --sync "$message" key Return
    wait_for_text Disinstallazione "^Corvessa non è stato rimosso del tutto$"
    ! window_text Disinstallazione | grep -q 'completata correttamente' ||
        fail "the last page says the uninstall completed: $(window_text Disinstallazione)"
    close_all
    chattr -i "$a/$version/platforms"
    uninstaller=$(entry_value UninstallString)
    uninstaller=${uninstaller#\"}
    [ -f "$(unix_path "${uninstaller%%\"*}")" ] || fail "the entry's uninstaller is gone: $(entry)"
    icon=$(entry_value DisplayIcon)
    [ -f "$(unix_path "${icon%,0}")" ] || fail "the entry's icon names a removed file: $(entry)"
    pass "an uninstall that leaves a file says so whole, and keeps a working entry"
    close_all
}

# What the setup and the uninstaller say is what is on disk: files that cannot go are named, kept
# in the list and the entry, with exit code 3; a read-only file of the setup's goes; folders are
# taken as given or refused.
part_outcomes() {
    make_old_setup
    install_old_into_a "$work/prefix"
    local c=$WINEPREFIX/drive_c a code short
    a=$(folder_a)
    # A read-only file of 0.9.0: the update replaces it.
    chmod 444 "$a/0.9.0/qt.conf"
    code=$(exit_code "$setup" /S)
    [ "$code" = 0 ] || fail "the update with a read-only file exited $code"
    expect_whole_in_a "$version"
    [ ! -e "$a/0.9.0" ] || fail "the older version is left"
    pass "an update replaces a read-only file of the older version"

    # A file that cannot be opened for removing (as on a read-only drive): nothing changes.
    local before
    before=$(listing "$a")
    chattr +i "$a/$version/qt.conf"
    code=$(exit_code "$a/uninstall.exe" /S '_?=C:\A')
    chattr -i "$a/$version/qt.conf"
    [ "$code" = 2 ] || fail "an uninstall that could not open a file exited $code"
    [ "$(listing "$a")" = "$before" ] && [ "$(entry_value InstallLocation)" = 'C:\A' ] ||
        fail "an uninstall that could not open a file changed something"
    # A file that opens but then cannot go (its folder cannot change): the uninstall says so and
    # keeps it in the list and the entry; once it can go, the uninstall completes.
    chattr +i "$a/$version/platforms"
    code=$(exit_code "$a/uninstall.exe" /S '_?=C:\A')
    chattr -i "$a/$version/platforms"
    [ "$code" = 3 ] || fail "an uninstall that left a file exited $code"
    [ "$(entry_value InstallLocation)" = 'C:\A' ] || fail "the entry is gone with a file left"
    grep -q 'platforms\\qwindows.dll' "$a/installed-files.txt" || fail "the list does not name the file left"
    [ ! -e "$a/$version/corvessa.exe" ] || fail "the rest was not removed"
    code=$(exit_code "$a/uninstall.exe" /S '_?=C:\A')
    [ "$code" = 0 ] || fail "the uninstall once the file could go exited $code"
    wait_until_ended 'filework\.exe'
    [ "$(cd "$a" && find . -mindepth 1)" = ./appunti.txt ] || fail "left: $(cd "$a" && find . -mindepth 1 -printf "%p ")"
    ! wine reg query "$key" >/dev/null 2>&1 || fail "the entry was left"
    pass "an uninstall that cannot remove a file exits 3 and keeps it listed; the next completes"

    # A stopped uninstall's last step leaves the list naming its uninstaller: the folder is still
    # the setup's. (Holding only the user's file, it is not: that file goes for the install.)
    rm "$a/appunti.txt"
    [ "$(exit_code "$setup" /S '/D=C:\A')" = 0 ] || fail "the install failed"
    echo "mie note" >"$a/appunti.txt"
    local size hash
    size=$(stat -c %s "$a/uninstall.exe")
    hash=$(sha256sum <"$a/uninstall.exe" | cut -d' ' -f1)
    find "$a" -mindepth 1 -maxdepth 1 ! -name uninstall.exe ! -name appunti.txt -exec rm -rf {} +
    wine reg delete "$key" /f >/dev/null 2>&1
    printf '%s\r\n' format=2 kind=all "version=$version" "slot=$version" \
        "file=$hash $size uninstall.exe" >"$a/installed-files.txt"
    [ "$(exit_code "$setup" /S '/D=C:\A')" = 0 ] || fail "the folder a stopped uninstall left was refused"
    expect_whole_in_a "$version"
    pass "what a stopped uninstall leaves does not make the folder another's"

    # The uninstaller given the folder's short name (the installation made there anew).
    [ "$(exit_code "$a/uninstall.exe" /S '_?=C:\A')" = 0 ] || fail "the uninstall from C:\\A failed"
    wait_until_ended 'filework\.exe'
    local long_name='C:\Cartella di Corvessa'
    [ "$(exit_code "$setup" /S "/D=$long_name")" = 0 ] || fail "the install into $long_name failed"
    short=$(wine "$testhelper" short "$long_name" | tr -d '\r')
    [ -n "$short" ] && [ "$short" != "$long_name" ] || fail "no short name for $long_name"
    # One that the file system does not know (wine's short names are not Windows' ~1) names no
    # installation: nothing is removed, and the uninstall does not say it did.
    local before_short
    before_short=$(listing "$c/Cartella di Corvessa")
    code=$(exit_code "$c/Cartella di Corvessa/uninstall.exe" /S '_?=C:\CARTEL~1')
    [ "$code" = 2 ] || fail "the uninstall given a short name that names nothing exited $code"
    [ "$(listing "$c/Cartella di Corvessa")" = "$before_short" ] && [ -n "$(entry)" ] ||
        fail "the uninstall given a short name that names nothing changed something"
    code=$(exit_code "$c/Cartella di Corvessa/uninstall.exe" /S "_?=$short")
    [ "$code" = 0 ] || fail "the uninstall given $short exited $code"
    wait_until_ended 'filework\.exe'
    [ ! -e "$c/Cartella di Corvessa" ] ||
        fail "given $short, left: $(cd "$c/Cartella di Corvessa" && find . -mindepth 1 -printf "%p ")"
    ! wine reg query "$key" >/dev/null 2>&1 || fail "given $short, the entry was left"
    pass "the uninstaller given the folder's short name ($short) removes the installation"

    # A share no server answers for, and a path too long for Windows: refused as given.
    code=$(exit_code "$setup" /S '/D=\\nas\programmi\Corvessa')
    [ "$code" = 2 ] || fail "an unreachable share exited $code"
    [ ! -e "$c/nas" ] || fail "an unreachable share was taken as C:\\nas"
    local long='C:\'
    long+=$(printf 'cartella%.0s\\' $(seq 28))
    code=$(exit_code "$setup" /S "/D=${long}Corvessa")
    [ "$code" = 2 ] || fail "a path past 260 characters exited $code"
    [ ! -e "$c/cartella" ] || fail "a path past 260 characters was written"
    ! wine reg query "$key" >/dev/null 2>&1 || fail "a refused setup wrote its entry"
    pass "an unreachable share and a path past 260 characters are refused, nothing written"
    close_all
}

# With a newer version installed for the current user, the interactive setup still asks whom to
# install for: it says why not for the user, and installs for all users.
part_newer_per_user() {
    wine_new_prefix "$work/prefix"
    local newer=$work/setup-9.0.0.exe page question
    makensis -V1 -WX -NOCD -DVERSION=9.0.0 -DOUTFILE="$newer" \
        -DLISTS="$build/packaging/windows/lists" "$build/packaging/windows/corvessa.nsi"
    [ "$(exit_code "$newer" /S /CurrentUser)" = 0 ] || fail "installing 9.0.0 for the user failed"
    wine "$setup" &
    page=$(wait_for_window '^Installazione di Corvessa' 60) && [ -n "$page" ] || fail "the setup did not open"
    local text
    for text in "^Questo programma installerà Corvessa" "^Accordo di licenza$" "^Per chi installare$"; do
        wait_for_text Installazione "$text"
        xdotool windowfocus --sync "$page" key Return
    done
    wait_for_text Installazione "^È già installata una versione più recente di Corvessa (9.0.0)"
    question=$(xdotool search --name '^Installazione di Corvessa' | tail -n1)
    xdotool windowfocus --sync "$question" key Return
    wait_for_text Installazione "^Per chi installare$"
    xdotool windowfocus --sync "$page" key alt+t Return
    wait_for_text Installazione "^Selezione cartella installazione$"
    xdotool windowfocus --sync "$page" key Return
    wait_for_text Installazione "^Avvia Corvessa$" 120
    [ "$(entry_value DisplayVersion)" = "$version" ] ||
        fail "not installed for all users: $(entry)"
    [ "$(wine reg query "$user_key" /v DisplayVersion 2>/dev/null | tr -d '\r' | sed -n 's/^ *DisplayVersion *REG_SZ *//p')" = 9.0.0 ] ||
        fail "the installation for the user changed"
    pass "beside a newer version for the user, the page whom to install for says why and installs for all"
    close_all
}

# A drive too small for the program: the setup stops, and leaves nothing there.
part_full() {
    # --- F:, a drive of 3 MiB (a tmpfs in a mount namespace of this part's own, which nothing
    # outside it sees): the setup into F:\Corvessa exits 2 and leaves F: as it was, without a
    # folder or a part of a copy, and writes no entry.
    if [ -z "${CORVESSA_SMALL_DRIVE:-}" ]; then
        local as_root=()
        [ "$(id -u)" = 0 ] || as_root=(-r)
        CORVESSA_SMALL_DRIVE=yes exec unshare "${as_root[@]}" -m "$0" "$PART" "$BUILD"
    fi
    local small=$work/small
    mkdir -p "$small"
    python3 -c '
import ctypes, os, sys
libc = ctypes.CDLL(None, use_errno=True)
if libc.mount(b"corvessa-full", sys.argv[1].encode(), b"tmpfs", 0, b"size=3m") != 0:
    sys.exit("mount: " + os.strerror(ctypes.get_errno()))
' "$small" || fail "no drive of 3 MiB could be made"
    wine_new_prefix "$work/prefix"
    ln -s "$small" "$WINEPREFIX/dosdevices/f:"
    code=$(exit_code "$setup" /S '/D=F:\Corvessa')
    [ "$code" = 2 ] || fail "the setup into a full drive exited $code"
    [ -z "$(ls -A "$small")" ] ||
        fail "the setup left on the full drive: $(cd "$small" && find . -mindepth 1 -printf '%p %s\n' | sort | xargs)"
    [ -z "$(entry)" ] || fail "the failed setup wrote its entry: $(entry)"
    pass "a setup into a drive too small exits 2 and leaves nothing there"
    close_all
}

# The setup's lock is held by whatever works on the folder: a second setup started while a
# helper of the first still works refuses, even where the first setup's process is gone.
part_lock() {
    wine_new_prefix "$work/prefix"
    local c=$WINEPREFIX/drive_c steps
    steps=${CORVESSA_FILEWORK_STEPS_EXE:?the counting build of filework.exe}
    mkdir -p "$c/payload/program"
    cp -a "$new_stage/." "$c/payload/program/"
    cp "$setup" "$c/payload/uninstall.exe"
    cp "$steps" "$c/filework.exe"
    export CORVESSA_FILEWORK_STEPS=$work/steps CORVESSA_FILEWORK_PAUSE_AT=5
    CORVESSA_SETUP_MUTEX=it.morvakel.corvessa.setup CORVESSA_PATH='C:\A' CORVESSA_PAYLOAD='C:\payload' \
        CORVESSA_SHORTCUT='C:\Corvessa.lnk' wine 'C:\filework.exe' install 'C:\answer.txt' \
        all "$version" Morvakel 1000 &
    local helper=$! _
    for _ in $(seq 600); do
        [ -e "$CORVESSA_FILEWORK_STEPS.paused" ] && break
        sleep 0.05
    done
    [ -e "$CORVESSA_FILEWORK_STEPS.paused" ] || fail "the helper did not pause"
    unset CORVESSA_FILEWORK_STEPS CORVESSA_FILEWORK_PAUSE_AT
    [ "$(exit_code "$setup" /S '/D=C:\B')" = 2 ] || fail "a setup ran while a helper worked"
    [ ! -e "$c/B" ] || fail "the second setup wrote its folder"
    kill "$helper" 2>/dev/null || true
    pass "a second setup refuses while the first one's helper works"
    close_all
}

declare -F "part_$part" >/dev/null || fail "no part \"$part\""
"part_$part"
pass "$part: passed"
