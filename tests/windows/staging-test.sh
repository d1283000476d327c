#!/usr/bin/env bash
# The Windows folder is staged again whenever a file it holds changes: every file the build's
# install rules copy (the program, Qt's DLLs, plugins and translations, the runtime, the licences)
# is an input of the staging, so that a rebuilt DLL or a changed licence never stays stale in the
# setup and the zip.
# Usage: staging-test.sh WINDOWS_BUILD_FOLDER
set -euo pipefail
build=$(realpath "$1")
cd "$build"
fail() {
    echo "staging test: FAIL: $*" >&2
    exit 1
}

# The staging's own inputs, as full paths.
inputs=$(ninja -t query packaging/windows/lists/files.nsh |
    sed -n '/^  input:/,/^  outputs:/s/^    \([^|][^ ]*\)$/\1/p' |
    while read -r input; do realpath -m "$input"; done | sort -u)
[ -n "$inputs" ] || fail "ninja names no input of the staging"

# What the install rules copy: the FILES of every file(INSTALL ...), a folder's files one by one.
installed=$(find . -path ./native-tools -prune -o -name cmake_install.cmake -print0 |
    xargs -0 awk '/file\(INSTALL /{inside=1} inside{print} inside && /\)$/{inside=0}' |
    sed -n 's/.* FILES //p; s/^ *\("\/[^"]*"\)$/\1/p' | grep -o '"/[^"]*"' | tr -d '"' |
    while read -r path; do
        if [ -d "$path" ]; then find "$path" -type f; else realpath -m "$path"; fi
    done | sort -u)
[ -n "$installed" ] || fail "no install rule found"

missing=$(comm -23 <(echo "$installed") <(echo "$inputs"))
[ -z "$missing" ] || fail "the staging does not depend on: $(echo "$missing" | xargs)"
echo "staging test: the staging depends on all $(echo "$installed" | wc -l) installed files"
