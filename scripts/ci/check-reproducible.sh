#!/usr/bin/env bash
# Builds the Debian package twice from the last commit, in two folders of different names and
# depths, and checks that the two .deb files are the same byte for byte; where they are not,
# diffoscope says where they differ.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/lib/install-deps.sh dpkg-dev file git
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
debs=()
for folder in "$work/a/corvessa" "$work/b/somewhere/else/corvessa-copy"; do
    mkdir -p "$(dirname "$folder")"
    git clone --quiet --no-hardlinks . "$folder"
    echo "Building the package in $folder"
    deb=$(cd "$folder" && scripts/lib/quietly.sh scripts/package.sh >/dev/null &&
          find build/package/package -maxdepth 1 -name '*.deb')
    debs+=("$folder/$deb")
done
if cmp -s "${debs[0]}" "${debs[1]}"; then
    echo "reproducible: $(basename "${debs[0]}") ($(sha256sum <"${debs[0]}" | cut -c1-16))"
    exit 0
fi
echo "not reproducible: the two builds differ" >&2
scripts/lib/install-deps.sh diffoscope
diffoscope "${debs[@]}" >&2 || true
exit 1
