# What the installer test and the setup crash test share, sourced by both after they set
# TEST (their name for messages), PART (what runs: a part or a scenario), BUILD (the Windows build
# folder) and WORK (their own folder). Each helper means the same thing in both.
# shellcheck shell=bash
# shellcheck source=SCRIPTDIR/../../scripts/lib/wine-env.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/wine-env.sh"

setup=$(echo "$BUILD"/corvessa-*-setup.exe)
version=$(basename "$setup" | sed 's/^corvessa-\(.*\)-setup\.exe$/\1/')
# This version's installation folder as the build staged it.
new_stage=$BUILD/packaging/windows/stage/Corvessa
# The Add/Remove Programs entries of the two kinds.
# shellcheck disable=SC2034 # used by the scripts that source this one
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Corvessa'
# shellcheck disable=SC2034 # used by the scripts that source this one
user_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Corvessa'

# Ends the test: the part and the line of the check that failed, and what it saw.
fail() {
    echo "$TEST: FAIL ($PART, line ${BASH_LINENO[0]}): $*" >&2
    exit 1
}
pass() { echo "$TEST: $*"; }

# Runs a Windows program and gives its exit code, without stopping the script.
exit_code() {
    local code=0
    wine "$@" || code=$?
    echo "$code"
}

# The values of the entry for all users, as `reg query` prints them, and one of them by name.
# (reg says on standard output that there is no such key; it writes a letter outside ASCII in the
# console's code page, which is no UTF-8.)
entry() { wine reg query "$key" 2>/dev/null | tr -d '\r' | grep -a '^ \|^HKEY' || true; }
entry_value() { entry | sed -n "s/^ *$1 *REG_[A-Z_]* *//p"; }

# A path on a drive of the current prefix as a path of this machine's (on C: without asking wine).
unix_path() {
    case $1 in
    [Cc]:\\*)
        local path=${1:3}
        echo "$WINEPREFIX/drive_c/${path//\\//}"
        ;;
    *) winepath -u "$1" 2>/dev/null ;;
    esac
}

# Makes in FOLDER the stage of version 0.9.0: this version's files, but for a licence text and a
# qt.conf that differ (so that every file tells which version it is) and a file that this
# version no longer ships.
make_stage_0_9_0() {
    mkdir -p "$(dirname "$1")"
    cp -a "$new_stage" "$1"
    echo "shipped by 0.9.0 only" >"$1/obsoleto.txt"
    echo "; 0.9.0" >>"$1/qt.conf"
    echo "0.9.0" >>"$1/licenses/Corvessa.txt"
}

# The folder of the version that the installation in FOLDER holds, as its list names it (an
# earlier setup's list, names only, by its program's path).
program_folder() {
    local list slot
    list=$(tr -d '\r' <"$1/installed-files.txt" 2>/dev/null || true)
    slot=$(echo "$list" | sed -n 's/^slot=//p' | head -n1)
    [ -n "$slot" ] || slot=$(echo "$list" | sed -n 's/\\corvessa\.exe$//p' | head -n1)
    echo "$1/$slot"
}

# Which version the program folder PROGRAM holds, whole: "0.9.0", this version, or "mixed".
whole_program() {
    local stage=$new_stage name=$version path
    if [ -e "$1/obsoleto.txt" ]; then
        stage=$WORK/stage-0.9.0 name=0.9.0
    fi
    [ -f "$1/corvessa.exe" ] || { echo mixed; return; }
    while read -r path; do
        cmp -s "$stage/$path" "$1/$path" || { echo mixed; return; }
    done < <(cd "$stage" && find . -type f)
    echo "$name"
}

# Which version the installation in FOLDER holds, whole, with its uninstaller: as whole_program.
whole_version() {
    [ -f "$1/uninstall.exe" ] || { echo mixed; return; }
    whole_program "$(program_folder "$1")"
}
