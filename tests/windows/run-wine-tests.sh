#!/usr/bin/env bash
# Builds the Windows registry code and its test with mingw-w64, writes the test's values into a
# fresh wine prefix's registry, and runs the test under wine. Never opens a window: wine gets no
# display.
# Usage: run-wine-tests.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1
out=$2
mkdir -p "$out"
out=$(cd "$out" && pwd)

cxx=(x86_64-w64-mingw32-g++ -std=c++20 -O2 -Wall -Wextra -Wpedantic -Werror -static -I"$src/src")
"${cxx[@]}" "$src/tests/windows/tst_registry_windows.cpp" "$src/src/about/sysinfo.cpp" \
    "$src/src/about/sysinfo_windows.cpp" -ladvapi32 -o "$out/tst_registry_windows.exe"
"${cxx[@]}" "$src/tests/windows/standin.cpp" -o "$out/standin.exe"

unset DISPLAY WAYLAND_DISPLAY
export WINEPREFIX="$out/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$WINEPREFIX"
trap 'wineserver -k 2>/dev/null || true' EXIT
reg_add() { wine reg add "HKLM\\SOFTWARE\\Corvessa\\Test" "$@" /f >/dev/null; }
reg_add /v Text /t REG_SZ /d "Trattore 4 valvole"
reg_add /v Number /t REG_DWORD /d 0x00000102
reg_add /v Large /t REG_DWORD /d 0xFFFFFFFF
reg_add /v Empty /t REG_SZ /d ""
reg_add /v Long /t REG_SZ /d "$(printf 'x%.0s' $(seq 1500))"
wine "$out/tst_registry_windows.exe" "$(winepath -w "$out/standin.exe")"
