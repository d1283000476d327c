#!/usr/bin/env bash
# Installs what is missing, builds Corvessa and starts it. Each step says what it does in a line;
# a second run where nothing changed prints nothing but the program's own output.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/lib/install-deps.sh
if [ ! -f build/default/CMakeCache.txt ]; then
    echo "Configuring the build in build/default"
    scripts/lib/quietly.sh cmake --preset default
fi
if ! cmake --build --preset default --target corvessa -- -n | grep -q "^ninja: no work to do"; then
    echo "Building Corvessa"
    # On a terminal ninja shows its progress in one line that it keeps rewriting.
    if [ -t 1 ]; then
        cmake --build --preset default --target corvessa
    else
        scripts/lib/quietly.sh cmake --build --preset default --target corvessa
    fi
fi
exec build/default/src/corvessa "$@"
