#!/usr/bin/env bash
# Installs what is missing, builds Corvessa with warnings as errors and runs the whole test suite
# headless (Qt's offscreen platform, and a private X server for the X11 tests). Prints a line per
# step, what failed in full, and a one-line summary at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
# A private X server for the X11 tests; the default face for the tests without the metric-compatible
# ones; patchelf to make a platform plugin miss a library; a D-Bus session, the AT-SPI bus and
# libatspi's Python binding for the screen reader's view; Orca itself, and xdotool to type and click
# as its user does, in processes of their own (mount, for their own /proc); openbox, a window
# manager that chooses where the focus goes; weston, a Wayland compositor.
scripts/lib/install-deps.sh xvfb fonts-dejavu-core qt6-wayland patchelf \
    dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0 orca xdotool mount openbox weston
echo "Configuring the build in build/ci"
scripts/lib/quietly.sh cmake --preset ci
echo "Building"
if [ -t 1 ]; then
    cmake --build --preset ci
else
    scripts/lib/quietly.sh cmake --build --preset ci
fi
echo "Testing"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
ctest --preset ci 2>&1 | tee "$log" || status=$?
summary=$(grep -E '^[0-9]+% tests passed' "$log" || echo "the tests did not run to their end")
echo "Summary: $summary"
exit "$status"
