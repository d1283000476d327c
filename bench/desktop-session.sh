#!/usr/bin/env bash
# Runs a command as it would run on a desktop: inside the D-Bus session this script is started in
# (dbus-run-session), with the accessibility bus running, so that Qt asks it whether a screen
# reader is on, as it does at every start on a desktop.
# Usage: dbus-run-session -- desktop-session.sh COMMAND [ARG ...]
set -euo pipefail
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
launcher=$!
trap 'kill "$launcher" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
    if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'true'; then
        break
    fi
    sleep 0.05
done
"$@"
