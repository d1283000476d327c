#!/usr/bin/env bash
# Installs what is missing, builds Corvessa and starts it. A second run only rebuilds what changed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
if [ ! -f build/default/CMakeCache.txt ]; then
    cmake --preset default >/dev/null
fi
cmake --build --preset default --target corvessa -- --quiet
exec build/default/src/corvessa "$@"
