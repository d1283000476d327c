#!/usr/bin/env bash
# Installs what is missing, builds Corvessa with warnings as errors and runs the whole test suite
# headless on Qt's offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."
# mingw-w64 and wine build and run the Windows registry backend's test.
scripts/install-deps.sh g++-mingw-w64-x86-64 wine wine64 xvfb fonts-dejavu-core
cmake --preset ci
cmake --build --preset ci
ctest --preset ci
