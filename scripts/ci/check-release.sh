#!/usr/bin/env bash
# Makes releases of the last commit as a maintainer does (scripts/release.sh), in clones of it in
# folders of different names and depths, and checks what users and administrators rely on:
#   - a work tree with changes is refused, and nothing is made;
#   - built twice, a release has the same SHA256SUMS (diffoscope says where the two differ);
#   - without a certificate, no program of it is signed;
#   - with a throwaway certificate made here, built twice, the same SHA256SUMS again, and
#     `osslsigncode verify` accepts the setup, corvessa.exe and filework.exe as the setup holds
#     them, the zip's corvessa.exe, and the uninstaller that the setup writes when it installs
#     (under wine), which then uninstalls; with a time-stamping server (this machine's own),
#     every signature carries its time stamp;
#   - the source archive holds the commit's files and nothing else, passes `reuse lint`, and
#     unpacked where there is no git history, builds the release's Debian package alone.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/lib/install-deps.sh git openssl osslsigncode 7zip reuse binutils-mingw-w64-x86-64
here=$PWD
commit=$(git rev-parse HEAD)
work=$(mktemp -d)
tsa=
cleanup() {
    [ -z "$tsa" ] || kill "$tsa" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "release check: FAIL (line ${BASH_LINENO[0]}): $*" >&2
    exit 1
}
pass() { echo "release check: $*"; }

# A clone of the last commit at FOLDER.
clone() {
    mkdir -p "$(dirname "$1")"
    git clone --quiet --no-hardlinks "$here" "$1"
    git -C "$1" checkout --quiet --detach "$commit"
}
# Makes the release in the clone FOLDER, with the environment's signing settings.
release() {
    echo "Making the release in $1"
    (cd "$1" && scripts/lib/quietly.sh scripts/release.sh)
}
# Whether the Windows program FILE carries an Authenticode signature at all: its certificate
# table, the PE header's "Security Directory", is not empty.
signed() {
    local header
    header=$(x86_64-w64-mingw32-objdump -p "$1") || fail "objdump cannot read $1"
    ! grep -q '^Entry 4 0\+ 0\+ Security Directory' <<<"$header"
}
# Unpacks the setup and the zip of the release in FOLDER into the work folder, and lists in
# `programs` those that are signed when signing: the setup, corvessa.exe and filework.exe as it
# carries them, and corvessa.exe as the zip holds it.
unpack() {
    local release=$1/build/release unpacked=$work/unpacked
    rm -rf "$unpacked"
    mkdir -p "$unpacked/setup" "$unpacked/zip"
    7zz x -y -o"$unpacked/setup" "$release"/corvessa-*-setup.exe >/dev/null
    python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' \
        "$release"/corvessa-*-windows-x64.zip "$unpacked/zip"
    programs=("$release"/corvessa-*-setup.exe
              "$unpacked/setup/\$PLUGINSDIR/payload/program/corvessa.exe"
              "$unpacked/setup/\$PLUGINSDIR/filework.exe"
              "$unpacked/zip/Corvessa/corvessa.exe")
    for program in "${programs[@]}"; do
        [ -f "$program" ] || fail "the release holds no $program"
    done
}
# The two releases in FOLDER_A and FOLDER_B hold the same bytes.
same_releases() {
    if ! cmp -s "$1/build/release/SHA256SUMS" "$2/build/release/SHA256SUMS"; then
        echo "release check: FAIL: $3 differ:" >&2
        diff "$1/build/release/SHA256SUMS" "$2/build/release/SHA256SUMS" >&2 || true
        scripts/lib/install-deps.sh diffoscope
        diffoscope "$1/build/release" "$2/build/release" >&2 || true
        exit 1
    fi
    (cd "$1/build/release" && sha256sum --check --quiet SHA256SUMS) ||
        fail "SHA256SUMS does not match the files of $1/build/release"
    pass "$3 are the same, byte for byte"
}

# Refused: a changed file, and a new one that is not committed.
dirty=$work/dirty/corvessa
clone "$dirty"
for change in "echo >>README.md" "touch new-file.txt"; do
    git -C "$dirty" reset --quiet --hard "$commit"
    git -C "$dirty" clean --quiet -fd
    (cd "$dirty" && eval "$change")
    if output=$(cd "$dirty" && scripts/release.sh 2>&1); then
        fail "a release was made from a work tree with changes ($change)"
    fi
    grep -q '^Not released: the work tree differs from its commit' <<<"$output" ||
        fail "the refusal of a work tree with changes ($change) does not say why: $output"
    [ ! -e "$dirty/build/release" ] || fail "a refused release left build/release"
done
pass "a work tree with changes is refused"

# Unsigned, twice.
first=$work/a/corvessa
second=$work/b/somewhere/else/corvessa-copy
clone "$first"
clone "$second"
unset CORVESSA_SIGN_CERT CORVESSA_SIGN_KEY CORVESSA_SIGN_TIMESTAMP
release "$first"
release "$second"
same_releases "$first" "$second" "two unsigned releases"
unpack "$first"
for program in "${programs[@]}"; do
    ! signed "$program" || fail "$program is signed in a release without a certificate"
done
pass "without a certificate nothing is signed"

# The source archive: the commit's files, each with its licence known.
archive=$(echo "$first"/build/release/corvessa-*.tar.gz)
prefix=$(basename "$archive" .tar.gz)
diff <(git ls-tree -r --name-only "$commit" | LC_ALL=C sort) \
    <(tar -tzf "$archive" | sed -n "s|^$prefix/||p" | grep -v '/$' | grep . | LC_ALL=C sort) ||
    fail "the source archive does not hold exactly the commit's files"
mkdir -p "$work/source"
tar -xzf "$archive" -C "$work/source"
(cd "$work/source/$prefix" && scripts/lib/quietly.sh reuse lint) ||
    fail "reuse lint fails in the source archive"
# Unpacked where no git history is, the archive alone builds the release's package.
(cd "$work/source/$prefix" && env -u SOURCE_DATE_EPOCH scripts/lib/quietly.sh scripts/package.sh) ||
    fail "scripts/package.sh fails in the source archive"
cmp "$work/source/$prefix"/build/package/package/*.deb "$first"/build/release/*.deb ||
    fail "the package built from the source archive alone is not the release's"
pass "the source archive holds the commit's files and their licences, and builds the package alone"

# Signed with a throwaway certificate, twice.
openssl req -x509 -newkey rsa:3072 -nodes -days 2 -subj "/CN=Corvessa release check" \
    -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" \
    -keyout "$work/key.pem" -out "$work/certificate.pem" 2>/dev/null
export CORVESSA_SIGN_CERT=$work/certificate.pem CORVESSA_SIGN_KEY=$work/key.pem
release "$first"
release "$second"
same_releases "$first" "$second" "two releases signed with the same certificate"
unpack "$first"

# The uninstaller as the setup writes it: installed under wine, the Windows build's own (in the
# system of scripts/lib/windows-system.sh), for the current user.
prefix=$work/prefix
installed=$prefix/drive_c/Corvessa
# Runs a Windows program in that prefix, on a private display; wine's own programs end before the
# display does.
run_wine() {
    # shellcheck disable=SC2016 # expanded by the inner shell
    scripts/lib/windows-system.sh scripts/lib/with-display.sh -- bash -c \
        'source scripts/lib/wine-env.sh && wine_use_prefix "$0" && status=0 &&
         { wine "$@" || status=$?; } && wineserver -k; exit $status' "$prefix" "$@"
}
# shellcheck disable=SC2016 # expanded by the inner shell
scripts/lib/windows-system.sh bash -c 'source scripts/lib/wine-env.sh && wine_new_prefix "$0"' \
    "$prefix"
run_wine "$(echo "$first"/build/release/corvessa-*-setup.exe)" /S /CurrentUser '/D=C:\Corvessa' ||
    fail "the signed setup did not install"
programs+=("$installed/uninstall.exe")
for program in "${programs[@]}"; do
    [ -f "$program" ] || fail "$program is missing"
    result=$(osslsigncode verify -CAfile "$CORVESSA_SIGN_CERT" -in "$program" 2>&1) ||
        fail "osslsigncode does not verify $program: $result"
done
pass "the setup, corvessa.exe, filework.exe and the uninstaller it installed are signed"
# Signed, the setup and the uninstaller still pass their own checks of their data and run.
program=$(echo "$installed"/*/corvessa.exe)
run_wine "$installed/uninstall.exe" /S '_?=C:\Corvessa' || fail "the signed uninstaller failed"
[ ! -e "$program" ] || fail "the signed uninstaller left $program"
pass "the signed setup installs and its signed uninstaller uninstalls"

# Time-stamped by a server of this machine's own: each signature carries the server's time stamp.
openssl req -x509 -newkey rsa:3072 -nodes -days 2 -subj "/CN=Corvessa release check TSA" \
    -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=critical,timeStamping" \
    -keyout "$work/tsa.key" -out "$work/tsa.crt" 2>/dev/null
python3 scripts/ci/time-stamp-server.py "$work" >"$work/tsa-address" &
tsa=$!
for _ in $(seq 100); do
    [ -s "$work/tsa-address" ] && break
    kill -0 "$tsa" 2>/dev/null || fail "the time-stamping server did not start"
    sleep 0.1
done
[ -s "$work/tsa-address" ] || fail "the time-stamping server gave no address within 10 s"
CORVESSA_SIGN_TIMESTAMP=$(cat "$work/tsa-address") release "$second"
kill "$tsa"
tsa=
unpack "$second"
programs+=("$work/unpacked/setup/\$PLUGINSDIR/payload/uninstall.exe")
for program in "${programs[@]}"; do
    result=$(osslsigncode verify -CAfile "$CORVESSA_SIGN_CERT" -TSA-CAfile "$work/tsa.crt" \
        -in "$program" 2>&1) || fail "osslsigncode does not verify $program: $result"
    grep -q '^Timestamp Server Signature verification: ok' <<<"$result" ||
        fail "$program carries no time stamp: $result"
done
pass "with a time-stamping server, every signature carries its time stamp"
