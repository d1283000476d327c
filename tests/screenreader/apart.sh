#!/usr/bin/env bash
# Runs a command in a process namespace of its own, so that the Orca it starts sees no other Orca
# and no other Orca sees it: Orca's launcher will not start while another Orca of the same user
# runs anywhere, and its --replace ends every one of them, a developer's own screen reader
# included. Root needs no user namespace for it (and may not make one in a chroot, where CI's
# Debian 13 stage runs the suite); any other user is themself in one of their own.
# Usage: apart.sh COMMAND [ARGUMENT ...]
set -euo pipefail
user=()
[ "$(id -u)" -eq 0 ] || user=(--user --map-current-user)
exec unshare "${user[@]}" --pid --fork --kill-child --mount-proc "$@"
