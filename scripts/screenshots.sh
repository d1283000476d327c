#!/usr/bin/env bash
# Retakes docs/screenshots under Xvfb at 96 dpi: with a window manager, the windows in the designed
# light look and the main window in a dark scheme (qt6ct's "darker", with the Fusion style); then
# the Windows build's main window under wine, as wine draws it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/lib/install-deps.sh xvfb openbox qt6ct imagemagick xdotool wine wine64 \
    g++-mingw-w64-x86-64-posix mingw-w64-tools
cmake --preset default
cmake --build --preset default --target corvessa_screenshots
dark=$(mktemp -d)
trap 'rm -rf "$dark"' EXIT
mkdir -p "$dark/config/qt6ct" "$dark/shots"
printf '[Appearance]\ncolor_scheme_path=/usr/share/qt6ct/colors/darker.conf\ncustom_palette=true\nstyle=Fusion\n' \
    >"$dark/config/qt6ct/qt6ct.conf"
# shellcheck disable=SC2016 # $0 is the inner shell's: the dark run's folder
scripts/lib/with-display.sh -screen 0 1280x800x24 -dpi 96 -- bash -c '
    openbox & sleep 1
    QT_QPA_PLATFORM=xcb build/default/tools/corvessa_screenshots docs/screenshots
    XDG_CONFIG_HOME=$0/config QT_QPA_PLATFORMTHEME=qt6ct QT_QPA_PLATFORM=xcb \
        build/default/tools/corvessa_screenshots "$0/shots"' "$dark"
cp "$dark/shots/form1.png" docs/screenshots/form1-dark.png

# The Windows build's main window, in a wine prefix of its own, a window of its own on the X server.
CORVESSA_QT_WINDOWS=$(scripts/lib/windows-qt.sh)
export CORVESSA_QT_WINDOWS
cmake --preset windows
cmake --build --preset windows --target corvessa
# shellcheck disable=SC2016 # $0 is the inner shell's: the folder for the wine prefix
scripts/lib/with-display.sh -screen 0 1280x800x24 -dpi 96 -- bash -c '
    source scripts/lib/wine-env.sh
    wine_new_prefix "$0/wineprefix"
    # A steady caret, so that a retake shows the same pixels.
    wine_reg_add "HKCU\\Control Panel\\Desktop" /v CursorBlinkRate /d -1
    trap "wineserver -k 2>/dev/null || true" EXIT
    LC_ALL=C.UTF-8 WINEPATH=$(wine_dll_path "$CORVESSA_QT_WINDOWS") \
        wine build/windows/src/corvessa.exe &
    main=$(timeout 60 xdotool search --sync --name "^Calcolatore Corvessa - MORVAKEL$" | head -n1)
    [ -n "$main" ]
    # Until wine has drawn the whole window.
    sleep 2
    import -window "$main" docs/screenshots/windows-form1.png' "$dark"
