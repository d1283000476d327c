#!/usr/bin/env bash
# Installs what is missing, builds Corvessa with warnings as errors and runs the whole test suite
# headless on Qt's offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset ci
cmake --build --preset ci
export QT_QPA_PLATFORM=offscreen
ctest --preset ci
