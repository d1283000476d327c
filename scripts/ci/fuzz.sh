#!/usr/bin/env bash
# Fuzzes the number services for a bounded time (seconds, default 60) from the committed seed
# corpus. New inputs go to a temporary folder; a property failure or a crash fails the run.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
scripts/lib/install-deps.sh clang libclang-rt-14-dev
cmake --preset fuzz
cmake --build --preset fuzz
found=$(mktemp -d)
trap 'rm -rf "$found"' EXIT
# Only the end of libFuzzer's progress log is kept: a failure's report is there.
build/fuzz/tests/fuzz/corvessa_fuzz_numbers -max_total_time="$seconds" -max_len=4096 \
    -print_final_stats=1 -artifact_prefix=build/fuzz/ "$found" tests/fuzz/corpus 2>&1 | tail -n 40
