#!/usr/bin/env bash
# Prints the time that every file a build writes carries (SOURCE_DATE_EPOCH, as
# reproducible-builds.org defines it): the environment's where it is set, else the last commit's.
# A source archive has no history: there it is the commit's time that `git archive` wrote into
# source-date.txt.
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
    echo "$SOURCE_DATE_EPOCH"
    exit 0
fi
# Only this tree's own history: an unpacked archive may lie inside another checkout.
if top=$(git rev-parse --show-toplevel 2>/dev/null) && [ "$top" = "$(pwd -P)" ]; then
    git log -1 --format=%ct
    exit 0
fi
archived=$(cat scripts/lib/source-date.txt)
case $archived in
'' | *[!0-9]*)
    echo "The build's time is unknown: this is neither a git checkout nor a source archive" \
        "made by git archive. Set SOURCE_DATE_EPOCH." >&2
    exit 1
    ;;
esac
echo "$archived"
