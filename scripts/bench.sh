#!/usr/bin/env bash
# Start-up and memory of corvessa against a bare Qt window, on the offscreen platform and under
# Xvfb, and the number services against the standard conversions. Not part of the test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh python3 xvfb xauth libbenchmark-dev valgrind
cmake --preset default
cmake --build --preset default --target corvessa_benchmarks
bin=build/default/bench
runs=${RUNS:-15}

QT_QPA_PLATFORM=offscreen python3 bench/startup.py "$bin/corvessa_startup_probe" \
    "$bin/corvessa_bare_startup" --runs "$runs" --label offscreen
xvfb-run --auto-servernum --server-args="-screen 0 1280x800x24" \
    env QT_QPA_PLATFORM=xcb python3 bench/startup.py "$bin/corvessa_startup_probe" \
    "$bin/corvessa_bare_startup" --runs "$runs" --label Xvfb
QT_QPA_PLATFORM=offscreen bench/mainthread.sh "$bin/corvessa_startup_probe" \
    "$bin/corvessa_bare_startup"
xvfb-run --auto-servernum --server-args="-screen 0 1280x800x24" \
    env QT_QPA_PLATFORM=xcb bench/mainthread.sh "$bin/corvessa_startup_probe" \
    "$bin/corvessa_bare_startup"
"$bin/corvessa_number_bench" --benchmark_min_time=0.3 --benchmark_repetitions=7 \
    --benchmark_report_aggregates_only=true
