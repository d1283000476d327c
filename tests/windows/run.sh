#!/usr/bin/env bash
# The Windows suite under wine, on the private display in DISPLAY: every test in a "." and a ","
# Windows locale, the windows again at 125% and 150% scaling, then the setup and the portable zip
# tried as users would.
# Usage: run.sh WINDOWS_BUILD_FOLDER    (from scripts/windows.sh, inside scripts/lib/with-display.sh)
set -euo pipefail
build=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/../../scripts/lib/wine-env.sh
source "$here/../../scripts/lib/wine-env.sh"
export CORVESSA_WINE_DISPLAY=${DISPLAY:?a private X display}
wine_new_prefix "$build/wineprefix" desktop
trap 'wineserver -k 2>/dev/null || true' EXIT
cd "$here/../.."
# Wine takes the Windows locale from the name in LC_ALL.
for setting in C.UTF-8:. it_IT.UTF-8:,; do
    echo "Windows tests in the locale ${setting%:*}, decimal separator \"${setting#*:}\""
    LC_ALL=${setting%:*} CORVESSA_EXPECTED_DECIMAL=${setting#*:} ctest --preset windows
    wineserver -w
done
tests/windows/installer-test.sh "$build"
