#!/usr/bin/env bash
# Runs a command silently, and shows all it printed only when it fails.
# Usage: quietly.sh COMMAND [ARGUMENT ...]
set -uo pipefail
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$@" >"$log" 2>&1
status=$?
if [ "$status" -ne 0 ]; then
    cat "$log" >&2
fi
exit "$status"
