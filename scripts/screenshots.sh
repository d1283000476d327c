#!/usr/bin/env bash
# Retakes docs/screenshots under Xvfb at 96 dpi: with a window manager, the windows in the designed
# light look and the main window in a dark scheme (qt6ct's "darker", with the Fusion style); then
# the Windows build's main window under wine, as wine draws it (wine and the build where the
# Windows build's tools are, scripts/lib/windows-system.sh; the screenshot taken here).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/lib/install-deps.sh xvfb openbox qt6ct imagemagick xdotool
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
# shellcheck disable=SC2016 # expanded by the inner shell
scripts/lib/windows-system.sh bash -c 'CORVESSA_QT_WINDOWS=$(scripts/lib/windows-qt.sh) &&
    export CORVESSA_QT_WINDOWS && cmake --preset windows &&
    cmake --build --preset windows --target corvessa'
# The program under wine with a steady caret (a retake shows the same pixels), in the folder $1,
# until the screenshot is taken there.
# shellcheck disable=SC2016,SC2089 # a script, expanded by the inner shell that runs it
wine_part='source scripts/lib/wine-env.sh
    wine_new_prefix "$1/wineprefix"
    wine_reg_add "HKCU\\Control Panel\\Desktop" /v CursorBlinkRate /d -1
    LC_ALL=C.UTF-8 WINEPATH=$(wine_dll_path "$(scripts/lib/windows-qt.sh)") \
        wine build/windows/src/corvessa.exe &
    until [ -e "$1/taken" ]; do sleep 0.2; done
    wineserver -k'
# shellcheck disable=SC2090 # the script, run as one word
export wine_part
# shellcheck disable=SC2016 # $0 is the inner shell's: the folder for the wine prefix
scripts/lib/with-display.sh -screen 0 1280x800x24 -dpi 96 -- bash -c '
    scripts/lib/windows-system.sh bash -c "$wine_part" wine "$0" &
    main=$(timeout 60 xdotool search --sync --name "^Calcolatore Corvessa - MORVAKEL$" | head -n1)
    [ -n "$main" ]
    # Until wine has drawn the whole window.
    sleep 2
    import -window "$main" docs/screenshots/windows-form1.png
    touch "$0/taken"
    wait' "$dark"
