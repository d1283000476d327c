#!/usr/bin/env bash
# Retakes docs/screenshots under Xvfb with a window manager, at 96 dpi.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh xvfb openbox
cmake --preset default
cmake --build --preset default --target corvessa_screenshots
scripts/with-display.sh -screen 0 1280x800x24 -dpi 96 -- bash -c '
    openbox & sleep 1
    QT_QPA_PLATFORM=xcb build/default/tools/corvessa_screenshots docs/screenshots'
