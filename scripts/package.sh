#!/usr/bin/env bash
# Builds the Debian package into build/package/package/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh dpkg-dev file
cmake --workflow --preset package
ls build/package/package/*.deb
