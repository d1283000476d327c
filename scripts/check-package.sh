#!/usr/bin/env bash
# Builds the Debian package, validates its desktop entry and AppStream metadata, installs it on this
# machine and checks that the installed program starts and stays up until it is ended.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh desktop-file-utils appstream
scripts/package.sh

deb=$(ls build/package/package/corvessa_*.deb)
staged=$(mktemp -d)
trap 'rm -rf "$staged"' EXIT
dpkg-deb -x "$deb" "$staged"
desktop-file-validate "$staged/usr/share/applications/it.morvakel.corvessa.desktop"
appstreamcli validate --no-net "$staged/usr/share/metainfo/it.morvakel.corvessa.metainfo.xml"
for size in 16x16 32x32 48x48; do
    test -s "$staged/usr/share/icons/hicolor/$size/apps/it.morvakel.corvessa.png"
done
test -s "$staged/usr/share/icons/hicolor/scalable/apps/it.morvakel.corvessa.svg"

# apt resolves the package's dependencies; dpkg -i then installs exactly this file.
DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "./$deb"
dpkg -i "$deb"
dpkg -s corvessa | grep -q '^Version: 1.0.0$'

status=0
QT_QPA_PLATFORM=offscreen timeout 5 /usr/bin/corvessa || status=$?
if [ "$status" -ne 124 ]; then
    echo "the installed corvessa ended by itself (status $status) instead of staying up" >&2
    exit 1
fi
echo "package check: passed"
