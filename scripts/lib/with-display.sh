#!/usr/bin/env bash
# Runs a command on a private X server (Xvfb) that picks the first free display number itself
# (-displayfd) and says it when it is ready, then stops the server. Nothing opens on the user's
# display.
# Usage: with-display.sh [XVFB_ARGUMENT ...] -- COMMAND [ARGUMENT ...]
set -euo pipefail
server_arguments=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    server_arguments+=("$1")
    shift
done
if [ $# -lt 2 ]; then
    echo "usage: with-display.sh [XVFB_ARGUMENT ...] -- COMMAND [ARGUMENT ...]" >&2
    exit 2
fi
shift

ready=$(mktemp)
Xvfb -displayfd 3 -nolisten tcp "${server_arguments[@]}" 3>"$ready" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -f "$ready"' EXIT
# The number comes with a newline once the server accepts connections.
until grep -q '^[0-9][0-9]*$' "$ready"; do
    if ! kill -0 "$server" 2>/dev/null; then
        echo "with-display.sh: Xvfb did not start" >&2
        exit 1
    fi
    sleep 0.05
done
DISPLAY=:$(head -n1 "$ready")
export DISPLAY
"$@"
