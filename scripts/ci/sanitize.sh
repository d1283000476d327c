#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs the test suite under them;
# any report fails the run. The soak test is left out: the sanitizers keep freed memory, so its
# memory check would measure them rather than the program.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/lib/install-deps.sh
cmake --preset sanitize
cmake --build --preset sanitize
ctest --preset sanitize
