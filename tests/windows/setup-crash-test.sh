#!/usr/bin/env bash
# A stop after every step: the setup's install and uninstall jobs (filework.exe) stopped after each
# change they make to the files or the registry, one at a time, as a power cut or the task manager
# would stop them. The steps are those of a build of filework.exe that counts them and stops for
# good after the one CORVESSA_FILEWORK_PAUSE_AT names (tests/windows/CMakeLists.txt builds it);
# the test then kills it there. After each stop:
#   - an entry that Windows lists (one with a name) names a whole version, old or new (while an
#     uninstall removes it, what is left of it, with its uninstaller), and the Start menu entry is
#     there only with it; an uninstall keeps the entry while any of the program is there;
#   - the user's own file is kept and nothing outside the installation's folders changed;
#   - the same job run again completes with exit code 0, and leaves the new state whole: no work
#     folder, no older version, no entry of the other kind touched; after a stopped uninstall, a
#     setup run first installs into the same folder.
# Usage: setup-crash-test.sh SCENARIO WINDOWS_BUILD_FOLDER, SCENARIO one of
#   install     a first installation into C:\A
#   update      0.9.0 in C:\A updated there
#   uninstall   this version in C:\A removed
set -euo pipefail
# The scenarios above, each a CTest test setup_crash_NAME (tests/windows/CMakeLists.txt reads this
# line).
scenarios="install update uninstall"
TEST="setup crash test"
PART=$1
BUILD=$(realpath "$2")
WORK=$BUILD/installer-test/crash-$PART
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/setup-tests.sh
source "$here/setup-tests.sh"
scenario=$PART work=$WORK
[[ " $scenarios " == *" $scenario "* ]] || fail "no scenario \"$scenario\""
unset DISPLAY WINEPATH
export LC_ALL=C.UTF-8
steps_exe=${CORVESSA_FILEWORK_STEPS_EXE:?the counting build of filework.exe}
rm -rf "$work"
mkdir -p "$work"
trap 'wineserver -k 2>/dev/null || true' EXIT

wine_new_prefix "$work/prefix"
# One wine server for the whole test: each stop would otherwise wait for a new one to start.
wineserver -p
c=$WINEPREFIX/drive_c
cp "$steps_exe" "$c/filework.exe"
start_menu="$c/ProgramData/Microsoft/Windows/Start Menu/Programs"
shortcut_windows='C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Corvessa.lnk'

# The two versions as the setup unpacks them: this one from the build's stage, and 0.9.0.
make_payload() {
    mkdir -p "$c/$1"
    cp -a "$2" "$c/$1/program"
    cp "$setup" "$c/$1/uninstall.exe"
}
make_payload new "$new_stage"
make_stage_0_9_0 "$work/stage-0.9.0"
make_payload old "$work/stage-0.9.0"

# Every job works in C:\A, with the Start menu entry of all users; paths reach filework.exe in the
# environment, as the setup gives them.
export CORVESSA_PATH='C:\A' CORVESSA_SHORTCUT=$shortcut_windows CORVESSA_PROGRAM=''
# Sets ARGS to filework.exe's arguments for the job JOB, and the payload it installs.
job() {
    case $1 in
    install-new) args=(install 'C:\answer.txt' all "$version" Morvakel 1000) CORVESSA_PAYLOAD='C:\new' ;;
    install-old) args=(install 'C:\answer.txt' all 0.9.0 Morvakel 1000) CORVESSA_PAYLOAD='C:\old' ;;
    uninstall) args=(uninstall 'C:\answer.txt' all) ;;
    esac
    export CORVESSA_PAYLOAD
}
# Runs filework.exe (the counting build) for the job JOB and gives its exit code.
run_job() {
    local code=0 args
    job "$@"
    wine 'C:\filework.exe' "${args[@]}" || code=$?
    echo "$code"
}

# The entry, read once for each check (check_entry), and its values by name.
check_entry() { entry=$(entry); }
checked_value() { echo "$entry" | sed -n "s/^ *$1 *REG_[A-Z_]* *//p"; }

# Everything of drive C: but the installation's folders, the Start menu and wine's own.
outside() {
    (cd "$c" && find . -path ./A -prune -o -path ./windows -prune -o \
        -path ./users -prune -o -path ./ProgramData -prune -o -name answer.txt -o \
        -type f -printf '%p %s %T@\n' -o -printf '%p\n' | sort)
}

# The state a scenario starts from, kept to be put back before each stop.
case $scenario in
install) before_version="" ;;
update)
    [ "$(run_job install-old)" = 0 ] || fail "installing 0.9.0 failed"
    before_version=0.9.0
    ;;
uninstall)
    [ "$(run_job install-new)" = 0 ] || fail "installing $version failed"
    before_version=$version
    ;;
*) fail "no scenario \"$scenario\"" ;;
esac
mkdir -p "$c/A" "$c/Altro"
echo "mie note" >"$c/A/appunti.txt"
echo "di un altro programma" >"$c/Altro/file.txt"
case $scenario in
install | update) the_job=(install-new) after_folder='C:\A' ;;
uninstall) the_job=(uninstall) after_folder="" ;;
esac
# The entry as it was, put back by one import that first deletes whatever entry there is.
{
    printf 'Windows Registry Editor Version 5.00\r\n\r\n[-%s]\r\n' "${key/HKLM/HKEY_LOCAL_MACHINE}"
    if wine reg export "$key" "$(wine_windows_path "$work/exported.reg")" /y >/dev/null 2>&1; then
        iconv -f UTF-16LE -t UTF-8 "$work/exported.reg" | tail -n +2
    fi
} | { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE; } >"$work/entry.reg"
tar -C "$c" -cf "$work/before.tar" A
tar -C "$c" -cf "$work/start-menu.tar" "ProgramData/Microsoft/Windows/Start Menu/Programs"
outside_before=$(outside)
user_entry_before=$(wine reg query "$user_key" 2>/dev/null | tr -d '\r' || true)

restore() {
    rm -rf "$c/A" "$start_menu"
    tar -C "$c" -xf "$work/before.tar"
    tar -C "$c" -xf "$work/start-menu.tar"
    wine reg import "$(wine_windows_path "$work/entry.reg")" >/dev/null 2>&1
}

# What is there after a stop: whatever entry there is names a whole version, and the Start menu
# entry only goes with it.
check_consistent() {
    local icon slot_folder whole folder uninstaller
    check_entry
    icon=$(checked_value DisplayIcon)
    # Windows lists an entry that has a name.
    if [ -n "$(checked_value DisplayName)" ]; then
        slot_folder=$(unix_path "${icon%,0}")
        slot_folder=${slot_folder%/*}
        whole=$(whole_program "$slot_folder")
        [ "$whole" != mixed ] || [ "$scenario" = uninstall ] ||
            fail "$1: the entry names $icon, which is not a whole version"
        # Its folder holds an installation, and its uninstaller.
        folder=$(unix_path "$(checked_value InstallLocation)")
        [ -f "$folder/installed-files.txt" ] && [ -f "$folder/uninstall.exe" ] ||
            fail "$1: the entry names $(checked_value InstallLocation), which holds no installation"
        uninstaller=$(checked_value UninstallString)
        uninstaller=${uninstaller#\"}
        [ -f "$(unix_path "${uninstaller%%\"*}")" ] || fail "$1: the entry's uninstaller is not there"
    elif [ -e "$start_menu/Corvessa.lnk" ]; then
        fail "$1: a Start menu entry without its Add/Remove Programs entry"
    elif [ "$scenario" = uninstall ] && [ -n "$(find "$c/A" -mindepth 2 -type f | head -n1)" ]; then
        fail "$1: the entry is gone, and $(find "$c/A" -mindepth 2 -type f | head -n1) is left"
    fi
    [ "$(cat "$c/A/appunti.txt" 2>/dev/null)" = "mie note" ] || fail "$1: the user's file is gone"
    [ "$(outside)" = "$outside_before" ] ||
        fail "$1: files outside the installation changed: $(diff <(echo "$outside_before") <(outside) | head -n 5)"
}

# The job done: the new state whole, nothing of the job left behind.
check_done() {
    check_entry
    if [ -z "$after_folder" ]; then
        [ -z "$entry" ] || fail "$1: the entry is left"
        [ ! -e "$start_menu/Corvessa.lnk" ] || fail "$1: the Start menu entry is left"
        [ "$(cd "$c/A" && find . -mindepth 1)" = ./appunti.txt ] ||
            fail "$1: the folder still holds $(cd "$c/A" && find . -mindepth 1 | head -n3)"
        return
    fi
    [ "$(checked_value DisplayVersion)" = "$version" ] && [ "$(checked_value InstallLocation)" = "$after_folder" ] ||
        fail "$1: the entry does not name $version in $after_folder: $entry"
    [ -e "$start_menu/Corvessa.lnk" ] || fail "$1: no Start menu entry"
    # The program in a folder of its version's (a second install of the same version takes
    # another name beside it).
    local folder slot expected
    folder=$(unix_path "$after_folder")
    slot=$(checked_value DisplayIcon)
    slot=${slot%\\corvessa.exe,0}
    slot=${slot##*\\}
    [[ "$slot" == "$version" || "$slot" == "$version"-[0-9]* ]] || fail "$1: the program is in $slot"
    [ "$(whole_program "$folder/$slot")" = "$version" ] || fail "$1: $version is not whole"
    expected="./$slot ./appunti.txt ./installed-files.txt ./uninstall.exe"
    [ "$(cd "$folder" && find . -mindepth 1 -maxdepth 1 | sort | xargs)" = "$(echo "$expected" | tr ' ' '\n' | sort | xargs)" ] ||
        fail "$1: $after_folder holds $(cd "$folder" && find . -mindepth 1 -maxdepth 1 | sort | xargs)"
}

# Once whole: how many steps the job takes.
export CORVESSA_FILEWORK_STEPS=$work/steps
rm -f "$CORVESSA_FILEWORK_STEPS"
[ "$(run_job "${the_job[@]}")" = 0 ] || fail "the $scenario job failed"
check_done "the whole $scenario"
total=$(tr -d "\r\n" <"$CORVESSA_FILEWORK_STEPS")
echo "setup crash test: $scenario takes $total steps, from ${before_version:-nothing}"

for ((n = 1; n <= total; n++)); do
    restore
    rm -f "$CORVESSA_FILEWORK_STEPS" "$CORVESSA_FILEWORK_STEPS.paused" "$c/answer.txt"
    job "${the_job[@]}"
    CORVESSA_FILEWORK_PAUSE_AT=$n wine 'C:\filework.exe' "${args[@]}" &
    job_pid=$!
    for _ in $(seq 600); do
        [ -e "$CORVESSA_FILEWORK_STEPS.paused" ] && break
        kill -0 "$job_pid" 2>/dev/null || break
        sleep 0.05
    done
    if [ ! -e "$CORVESSA_FILEWORK_STEPS.paused" ]; then
        kill -KILL "$job_pid" 2>/dev/null || true
        code=0
        wait "$job_pid" 2>/dev/null || code=$?
        fail "the job did not reach step $n of $total: it ended with exit code $code after" \
            "$(cat "$CORVESSA_FILEWORK_STEPS" 2>/dev/null | tr -d '\r\n') steps, answering" \
            "\"$(iconv -f UTF-16LE -t UTF-8 "$c/answer.txt" 2>/dev/null | tr '\r\n' '  ')\""
    fi
    # The job's process ends there, as in a power cut; its open files are closed by Windows.
    kill -KILL "$job_pid" 2>/dev/null || true
    wait "$job_pid" 2>/dev/null || true
    check_consistent "stopped after step $n"
    rm -f "$CORVESSA_FILEWORK_STEPS"
    # The first stop after an update's switch, when the list already names the new version: the
    # older version's setup then finishes the update and refuses to replace it.
    if [ "$scenario" = update ] && [ -z "${older_tried:-}" ] &&
        grep -q "^version=$version" "$c/A/installed-files.txt" 2>/dev/null; then
        older_tried=$n
        code=$(run_job install-old)
        [ "$code" = 2 ] || fail "after a stop at step $n, the older version's setup exited $code"
        check_done "the older version's setup run after a stop at step $n"
    fi
    # An uninstall stopped after its last step has nothing left to do: it is refused as
    # holding no installation, with everything already as it should be.
    done_already=no
    if [ "$scenario" = uninstall ] && (check_done probe) 2>/dev/null; then
        done_already=yes
    fi
    # The setup run after a stopped uninstall finds the installation where it was, and puts it
    # back whole there.
    if [ "$scenario" = uninstall ]; then
        code=$(run_job install-new)
        [ "$code" = 0 ] || fail "after a stop at step $n, the setup exited $code"
        after_folder='C:\A' check_done "the setup run after a stop at step $n"
        done_already=no
    fi
    # An install stopped with its journal written is finished (its list already names the new
    # version) or undone, and the job run again says which.
    recovery=""
    if [ "$scenario" != uninstall ] && [ -f "$c/A/~corvessa-setup/journal.txt" ]; then
        recovery="L'installazione di Corvessa $version in C:\\A, interrotta, è stata annullata."
        ! grep -q "^version=$version" "$c/A/installed-files.txt" 2>/dev/null ||
            recovery=${recovery/annullata/completata}
    fi
    code=$(run_job "${the_job[@]}")
    [ "$code" = 0 ] || { [ "$done_already" = yes ] && [ "$code" = 2 ]; } ||
        fail "after a stop at step $n, the job run again exited $code"
    recovered=$(iconv -f UTF-16LE -t UTF-8 "$c/answer.txt" | tr -d '\r' | sed -n 2p)
    [ "$recovered" = "$recovery" ] ||
        fail "after a stop at step $n, the job run again said \"$recovered\", not \"$recovery\""
    check_done "run again after a stop at step $n"
done
[ "$scenario" != update ] || [ -n "${older_tried:-}" ] ||
    fail "no stop came after the update's switch"
[ "$(wine reg query "$user_key" 2>/dev/null | tr -d '\r' || true)" = "$user_entry_before" ] ||
    fail "the entry for the current user changed"
echo "setup crash test: $scenario stopped after each of its $total steps: passed"
