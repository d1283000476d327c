#!/usr/bin/env bash
# Instructions executed on the main thread from process start until the first paint, for corvessa
# and the bare window, counted by callgrind: unlike wall clocks, the same on every run.
# Usage: mainthread.sh CORVESSA_PROBE BARE_PROBE
set -euo pipefail
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
count() {
    valgrind --tool=callgrind --separate-threads=yes --callgrind-out-file="$out/$2.out" "$1" \
        >/dev/null 2>&1
    sed -n 's/^summary: //p' "$out/$2.out-01"
}
corvessa=$(count "$1" corvessa)
bare=$(count "$2" bare)
awk -v c="$corvessa" -v b="$bare" -v label="${QT_QPA_PLATFORM:-xcb}" 'BEGIN {
    printf "[%s] main-thread instructions to first paint: corvessa %.1f M, bare %.1f M, ratio %.3f\n",
        label, c / 1e6, b / 1e6, c / b }'
