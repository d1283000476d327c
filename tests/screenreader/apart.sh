#!/usr/bin/env bash
# Runs a command in a process namespace of its own, so that the Orca it starts sees no other Orca
# and no other Orca sees it: Orca's launcher will not start while another Orca of the same user
# runs anywhere, and its --replace ends every one of them, a developer's own screen reader
# included. The namespace sees its own processes in a /proc of its own.
# Usage: apart.sh COMMAND [ARGUMENT ...]
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
    # Any other user than root is themself in a user namespace of their own.
    exec unshare --user --map-current-user --pid --fork --kill-child --mount-proc "$@"
fi
# Root needs no user namespace (and may make none in a chroot, where CI's Debian 13 stage runs
# the suite). A chroot's root is no mount point that unshare --mount-proc could make private:
# only /proc is, and its own /proc is mounted there.
# shellcheck disable=SC2016 # expanded by the inner shell
exec unshare --pid --fork --kill-child --mount --propagation unchanged \
    bash -c 'mount --make-rprivate /proc && mount -t proc proc /proc && exec "$@"' apart "$@"
