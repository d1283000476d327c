#!/usr/bin/env bash
# Builds the Debian package, checks it with lintian, validates its desktop entry and AppStream
# metadata, installs it on this machine, and checks that the installed program starts and stays
# up, on the offscreen platform and under a headless Wayland compositor, naming its desktop entry.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/lib/install-deps.sh desktop-file-utils appstream lintian weston qt6-wayland
scripts/package.sh

version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' build/package/CPackConfig.cmake)
deb=build/package/package/corvessa_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "no package $deb" >&2; exit 1; }
staged=$(mktemp -d)
runtime=$(mktemp -d)
weston=
cleanup() {
    [ -z "$weston" ] || kill "$weston" 2>/dev/null || true
    rm -rf "$staged" "$runtime"
}
trap cleanup EXIT

# Without a real maintainer (CORVESSA_MAINTAINER) the package names the project alone, which
# Debian's formats do not allow: the only tags this run lets pass.
unexplained=()
if ! grep -q '^CORVESSA_MAINTAINER:STRING=.' build/package/CMakeCache.txt; then
    # shellcheck disable=SC2054 # lintian takes its tags as one comma-separated argument
    unexplained=(--suppress-tags malformed-contact,syntax-error-in-debian-changelog)
fi
lintian -EvIL +pedantic --fail-on error,warning "${unexplained[@]}" "$deb"

dpkg-deb -x "$deb" "$staged"
desktop-file-validate "$staged/usr/share/applications/it.morvakel.corvessa.desktop"
appstreamcli validate --pedantic --no-net "$staged/usr/share/metainfo/it.morvakel.corvessa.metainfo.xml"
for size in 16x16 32x32 48x48; do
    test -s "$staged/usr/share/icons/hicolor/$size/apps/it.morvakel.corvessa.png"
done
test -s "$staged/usr/share/icons/hicolor/scalable/apps/it.morvakel.corvessa.svg"

# apt resolves the package's dependencies; dpkg -i then installs exactly this file.
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "./$deb"
dpkg -i "$deb"
dpkg -s corvessa | grep -q "^Version: $version\$"

stays_up() {
    local status=0
    timeout 5 /usr/bin/corvessa 2>"$runtime/stderr" || status=$?
    if [ "$status" -ne 124 ]; then
        echo "the installed corvessa ended by itself (status $status) instead of staying up" >&2
        cat "$runtime/stderr" >&2
        return 1
    fi
}
QT_QPA_PLATFORM=offscreen stays_up

# Wayland, as Debian 12's default desktop has it: a headless Weston, the Wayland plugin, and the
# main window's surface given its title.
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
weston --backend=headless-backend.so --socket=corvessa-check --idle-time=0 \
    >"$runtime/weston.log" 2>&1 &
weston=$!
for _ in $(seq 50); do
    [ -S "$runtime/corvessa-check" ] && break
    sleep 0.1
done
WAYLAND_DISPLAY=corvessa-check QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client stays_up
grep -q 'xdg_toplevel@[0-9]*\.set_title("Calcolatore Corvessa - MORVAKEL")' "$runtime/stderr" || {
    echo "no main window under Wayland" >&2
    exit 1
}
# The app id by which a Wayland shell matches the window to its desktop entry and icon.
grep -q 'xdg_toplevel@[0-9]*\.set_app_id("it\.morvakel\.corvessa")' "$runtime/stderr" || {
    echo "the main window does not name its desktop entry under Wayland" >&2
    exit 1
}
if grep -v '^\[' "$runtime/stderr" | grep -q .; then
    echo "the program complained under Wayland:" >&2
    grep -v '^\[' "$runtime/stderr" >&2
    exit 1
fi
echo "package check: passed"
