#!/usr/bin/env bash
# Start-up and memory of corvessa against a bare Qt window, on the offscreen platform and under
# Xvfb, and the number services against the standard conversions. Not part of the test suite.
#
# The X server runs as on a desktop: with -noreset (a desktop's server does not reset, and
# recompile its keymap, each time its last client leaves), a D-Bus session and the accessibility
# bus.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/lib/install-deps.sh python3 xvfb libbenchmark-dev valgrind dbus-daemon dbus-bin \
    at-spi2-core
cmake --preset default
cmake --build --preset default --target corvessa_benchmarks
bin=build/default/bench
probes=("$bin/corvessa_startup_probe" "$bin/corvessa_bare_startup")
runs=${RUNS:-31}
desktop=(scripts/lib/with-display.sh -screen 0 1280x800x24 -noreset --
    dbus-run-session -- bench/desktop-session.sh env QT_QPA_PLATFORM=xcb)

QT_QPA_PLATFORM=offscreen python3 bench/startup.py "${probes[@]}" --runs "$runs" --label offscreen
"${desktop[@]}" python3 bench/startup.py "${probes[@]}" --runs "$runs" --label Xvfb
QT_QPA_PLATFORM=offscreen bench/mainthread.sh "${probes[@]}"
"${desktop[@]}" bench/mainthread.sh "${probes[@]}"
"$bin/corvessa_number_bench" --benchmark_min_time=0.3 --benchmark_repetitions=7 \
    --benchmark_report_aggregates_only=true
