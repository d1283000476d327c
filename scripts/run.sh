#!/usr/bin/env bash
# Installs what is missing, builds Corvessa and starts it. A second run only rebuilds what changed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
if [ ! -f build/default/CMakeCache.txt ]; then
    cmake --preset default >/dev/null
fi
# Ninja says when there is nothing to do; a second run stays silent.
cmake --build --preset default --target corvessa -- --quiet | { grep -v "^ninja: no work to do\.$" || true; }
exec build/default/src/corvessa "$@"
