# The Windows path on which a program of the cross build finds its DLLs under wine: the Qt for
# Windows DLLs and the mingw-w64 runtime. Sourced by the scripts that run the build's programs.
# Usage: WINEPATH=$(wine_dll_path QT_FOLDER)
# shellcheck shell=bash

# Wine sees the Unix root as drive Z:.
windows_path() { local path=${1//\//\\}; echo "Z:$path"; }

wine_dll_path() {
    local runtime
    runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
    echo "$(windows_path "$1/bin");$(windows_path "$runtime");$(windows_path /usr/x86_64-w64-mingw32/lib)"
}
