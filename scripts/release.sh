#!/usr/bin/env bash
# Makes a release of the commit checked out into build/release/: the Windows setup, the portable
# zip, the Debian package, the source archive, and SHA256SUMS for them all. Everything is built
# from the source archive alone, unpacked in build/release.work/, and the same commit gives the
# same bytes wherever it is built; every time in a file is SOURCE_DATE_EPOCH's (the commit's
# unless given).
#
# Signing: where CORVESSA_SIGN_CERT and CORVESSA_SIGN_KEY name an Authenticode certificate (PEM,
# with its chain) and its private key (PEM, not encrypted), corvessa.exe, filework.exe, the
# uninstaller and the setup are signed with osslsigncode, time-stamped by the RFC 3161 server
# that CORVESSA_SIGN_TIMESTAMP names, if any. Without a time stamp, the same certificate gives the
# same signed bytes.
set -euo pipefail
# The signing settings, checked before anything is built; their files named from where this runs.
signing=()
if [ -n "${CORVESSA_SIGN_CERT:-}" ] || [ -n "${CORVESSA_SIGN_KEY:-}" ]; then
    for setting in CORVESSA_SIGN_CERT CORVESSA_SIGN_KEY; do
        if [ ! -f "${!setting:-}" ] || [ ! -r "${!setting}" ]; then
            echo "Not released: $setting must name a readable file (it is \"${!setting:-}\")." >&2
            exit 1
        fi
    done
    signing=(CORVESSA_SIGN_CERT="$(realpath "$CORVESSA_SIGN_CERT")"
             CORVESSA_SIGN_KEY="$(realpath "$CORVESSA_SIGN_KEY")"
             CORVESSA_SIGN_TIMESTAMP="${CORVESSA_SIGN_TIMESTAMP:-}")
fi
cd "$(dirname "$0")/.."
# scripts/package.sh installs what the package needs; the Windows build runs where its own tools
# are (scripts/lib/windows-system.sh).
scripts/lib/install-deps.sh git python3

if [ "$(git rev-parse --show-toplevel 2>/dev/null)" != "$(pwd -P)" ]; then
    echo "Not released: $(pwd -P) is not a git checkout; a release is made of a commit." >&2
    exit 1
fi
if [ -n "$(git status --porcelain --untracked-files=normal)" ]; then
    echo "Not released: the work tree differs from its commit, whose bytes alone a release holds." \
        "Commit or stash these first:" >&2
    git status --short >&2
    exit 1
fi

version=$(sed -n 's/^project(Corvessa VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
commit=$(git rev-parse HEAD)
SOURCE_DATE_EPOCH=$(scripts/lib/source-date.sh)
export SOURCE_DATE_EPOCH
# Made in the work folder, and put in place whole at the end: build/release/ never holds a part.
work=build/release.work
out=$work/release
rm -rf "$work"
mkdir -p "$out"

echo "Writing the source archive of ${commit:0:12}"
source_archive=corvessa-$version.tar.gz
git archive --format=tar --prefix="corvessa-$version/" "$commit" |
    gzip -9 -n >"$out/$source_archive"
tar -xzf "$out/$source_archive" -C "$work"
tree=$work/corvessa-$version

echo "Building the Debian package"
(cd "$tree" && scripts/lib/quietly.sh scripts/package.sh)
cp "$tree"/build/package/package/corvessa_"$version"_*.deb "$out/"

qt=$(cd "$tree" && cmake -P cmake/windows-qt-folder.cmake)
if [ ! -f "$qt/.complete" ]; then
    echo "Building Qt for Windows into $qt (once per machine; it takes a while)"
fi
(cd "$tree" && scripts/lib/quietly.sh scripts/lib/windows-qt.sh)
if [ ${#signing[@]} -gt 0 ]; then
    echo "Building for Windows, signed with the certificate in ${signing[0]#*=}"
else
    echo "Building for Windows: not signed (CORVESSA_SIGN_CERT and CORVESSA_SIGN_KEY are not set)"
fi
(cd "$tree" && env "${signing[@]}" scripts/lib/windows-system.sh bash -c \
    'scripts/lib/quietly.sh cmake --preset windows-release &&
     scripts/lib/quietly.sh cmake --build --preset windows-release')
cp "$tree/build/windows-release/corvessa-$version-setup.exe" \
    "$tree/build/windows-release/corvessa-$version-windows-x64.zip" "$out/"

(cd "$out" && find . -maxdepth 1 -type f -printf '%f\n' | LC_ALL=C sort | xargs sha256sum \
    >../SHA256SUMS && mv ../SHA256SUMS .)
rm -rf build/release
mv "$out" build/release
echo "The release of Corvessa $version, commit ${commit:0:12}, is in $PWD/build/release:"
sed 's/^/  /' build/release/SHA256SUMS
