#!/usr/bin/env bash
# Retakes docs/screenshots under Xvfb with a window manager, at 96 dpi: the windows in the designed
# light look, and the main window in a dark scheme (qt6ct's "darker", with the Fusion style).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh xvfb openbox qt6ct
cmake --preset default
cmake --build --preset default --target corvessa_screenshots
dark=$(mktemp -d)
trap 'rm -rf "$dark"' EXIT
mkdir -p "$dark/config/qt6ct" "$dark/shots"
printf '[Appearance]\ncolor_scheme_path=/usr/share/qt6ct/colors/darker.conf\ncustom_palette=true\nstyle=Fusion\n' \
    >"$dark/config/qt6ct/qt6ct.conf"
# shellcheck disable=SC2016 # $0 is the inner shell's: the dark run's folder
scripts/with-display.sh -screen 0 1280x800x24 -dpi 96 -- bash -c '
    openbox & sleep 1
    QT_QPA_PLATFORM=xcb build/default/tools/corvessa_screenshots docs/screenshots
    XDG_CONFIG_HOME=$0/config QT_QPA_PLATFORMTHEME=qt6ct QT_QPA_PLATFORM=xcb \
        build/default/tools/corvessa_screenshots "$0/shots"' "$dark"
cp "$dark/shots/form1.png" docs/screenshots/form1-dark.png
