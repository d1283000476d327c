#!/usr/bin/env bash
# Start-up and memory of the Windows build under wine against a bare Qt window built the same way
# (the same mingw-w64, the same Qt for Windows). The probes' clock is not the benchmark's under
# wine, so each run is timed until its process ends, right after the first paint: both figures
# include wine's own start of a process. Not part of the test suite. It runs where the Windows
# build's tools are (scripts/lib/windows-system.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
[ -n "${CORVESSA_WINDOWS_SYSTEM:-}" ] ||
    exec scripts/lib/windows-system.sh "$PWD/scripts/bench-windows.sh" "$@"
if [ "${1:-}" != --on-display ]; then
    CORVESSA_QT_WINDOWS=$(scripts/lib/windows-qt.sh)
    export CORVESSA_QT_WINDOWS
    cmake --preset windows >/dev/null
    cmake --build --preset windows --target corvessa_startup_probe corvessa_bare_startup
    exec scripts/lib/with-display.sh -screen 0 1280x1024x24 -noreset -- "$0" --on-display
fi

# shellcheck source=SCRIPTDIR/lib/wine-env.sh
source scripts/lib/wine-env.sh
bin=build/windows/bench
if [ -d build/windows/bench-wineprefix ]; then
    wine_use_prefix "$PWD/build/windows/bench-wineprefix"
else
    wine_new_prefix "$PWD/build/windows/bench-wineprefix" desktop
fi
trap 'wineserver -k 2>/dev/null || true' EXIT
# Found once here rather than by the tests' launcher, which looks it up on every run.
WINEPATH=$(wine_dll_path "$CORVESSA_QT_WINDOWS")
export WINEPATH
# One wineserver for all runs, as on a running Windows: each run starts a process, not a system.
wineserver -p
python3 bench/startup.py "$bin/corvessa_startup_probe.exe" "$bin/corvessa_bare_startup.exe" \
    --runs "${RUNS:-15}" --label "Windows build under wine" --until-exit --launcher wine
