# The wine environment of the Windows build's tests, installer test and benchmark, in one place.
# Sourced by them; each function sets or prepares what wine reads.
# shellcheck shell=bash

# Later wine commands run in the wine prefix PREFIX: quietly, without the Mono and Gecko installers
# (nothing here needs .NET or a browser engine), never on a Wayland display, and each started with
# the same address space layout (wine-bin/wine says why). Without winemenubuilder, which wine
# starts for every shortcut saved to copy it into the Linux desktop's menu: it writes outside the
# prefix, and while it reads a shortcut just saved, replacing that file fails with a sharing
# violation no Windows shell causes.
wine_use_prefix() {
    export WINEPREFIX=$1 WINEDEBUG=${WINEDEBUG:--all}
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    unset WAYLAND_DISPLAY
    local bin
    bin="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/wine-bin"
    case ":$PATH:" in
    *":$bin:"*) ;;
    *) export PATH="$bin:$PATH" ;;
    esac
}

# Adds a registry value as `reg add` does. Now and then, right after a prefix's settings changed,
# reg fails at once, saying nothing: it is said, and tried once more after the prefix's server
# ended (a program started while that server ends loses its connection to it).
wine_reg_add() {
    local said
    said=$(wine reg add "$@" /f 2>&1) && return
    echo "wine reg add $*: failed, tried again after the wine server ended: $said" >&2
    wineserver -w
    said=$(wine reg add "$@" /f 2>&1) && return
    echo "wine reg add $*: $said" >&2
    return 1
}

# Makes a fresh wine prefix PREFIX and uses it. With "desktop", its programs open their windows in
# a wine desktop of their own, which activates them at once (on a bare X server each activation
# waits for a window manager that is not there); without it, each window is an X window of its
# own, as the installer test needs to find them. Where CORVESSA_WINE_TEMPLATE names a folder, the
# prefix is a copy of the one made there once (wine_copy_template).
wine_new_prefix() {
    wine_use_prefix "$1"
    # A wineserver still running for an older prefix there would serve the new one too.
    if [ -d "$WINEPREFIX" ]; then
        wineserver -k 2>/dev/null || true
    fi
    rm -rf "$WINEPREFIX"
    # Made without a display; the session ends before any program of the prefix opens a window.
    # What wine printed shows only when a step fails.
    local quietly
    quietly="$(dirname "${BASH_SOURCE[0]}")/quietly.sh"
    if [ -n "${CORVESSA_WINE_TEMPLATE:-}" ]; then
        wine_copy_template "$CORVESSA_WINE_TEMPLATE" "$WINEPREFIX"
    else
        DISPLAY='' "$quietly" wineboot -i
    fi
    if [ "${2:-}" = desktop ]; then
        DISPLAY='' "$quietly" wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f
        DISPLAY='' "$quietly" wine reg add 'HKCU\Software\Wine\Explorer\Desktops' \
            /v Default /d 1280x1024 /f
    fi
    wineserver -w
}

# Makes the wine prefix PREFIX as a copy of the one in TEMPLATE, which the first caller makes (one
# at a time, under a lock). A prefix is mostly wine's own libraries and programs, hundreds of
# megabytes that no test writes to: those are hard links to the template's, everything else (the
# registry, the settings files, the user's folders) a copy of its own.
wine_copy_template() {
    local template=$1 prefix=$2 made_by
    made_by=$(wine --version)
    (
        flock 9
        # Another wine would update a copy's libraries in place, through the links.
        if [ "$(cat "$template/.made-by" 2>/dev/null)" != "$made_by" ]; then
            CORVESSA_WINE_TEMPLATE='' wine_new_prefix "$template"
            # It names the folder of the template's own wine server.
            rm -f "$template/wineserver"
            echo "$made_by" >"$template/.made-by"
        fi
    ) 9>"$template.lock"
    mkdir -p "$prefix"
    cp -a --link "$template/." "$prefix/"
    rm -f "$prefix/.made-by"
    (cd "$prefix" && find . -type f -links +1 ! \( -path './drive_c/windows/*' \
        -regex '.*\.\(dll\|exe\|sys\|drv\|ocx\|cpl\|acm\|tlb\|ax\|ds\|nls\|msstyles\)' \) \
        -exec sh -c 'for f; do cp -p "$f" "$f.copy" && mv -f "$f.copy" "$f"; done' sh {} +)
}

# The screen's dots per inch for programs started from now on (96 is 100%, 120 is 125%, 144 is
# 150%), as Windows' display settings set it. Run on the display the programs use: the first
# program of a wine session starts the desktop on its display.
wine_set_dpi() {
    wine_reg_add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1"
}

# The user colours for programs started from now on, as Windows' colour settings set them:
# "standard" (the prefix's own) or "high-contrast-black" (Windows' High Contrast Black scheme,
# with the high-contrast flag that Windows sets beside it). The prefix's own colours are kept in
# it the first time they are replaced.
wine_set_colours() {
    local colours='HKCU\Control Panel\Colors'
    local contrast='HKCU\Control Panel\Accessibility\HighContrast'
    local saved="$WINEPREFIX/corvessa-standard-colours.reg"
    if [ "$1" != high-contrast-black ]; then
        if [ -f "$saved" ]; then
            wine reg import "$(wine_windows_path "$saved")" >/dev/null 2>&1
        fi
        wine reg delete "$contrast" /f >/dev/null 2>&1 || true
        return
    fi
    if [ ! -f "$saved" ]; then
        wine reg export "$colours" "$(wine_windows_path "$saved")" /y >/dev/null 2>&1
    fi
    # name, then the value ("R G B")
    local scheme=(
        Background '0 0 0' Window '0 0 0' WindowText '255 255 255' WindowFrame '255 255 255'
        ButtonFace '0 0 0' ButtonText '255 255 255' ButtonShadow '128 128 128'
        ButtonHilight '255 255 255' ButtonLight '192 192 192' ButtonDkShadow '255 255 255'
        Menu '0 0 0' MenuText '255 255 255' MenuBar '0 0 0' Hilight '26 235 255'
        HilightText '0 0 0' GrayText '63 242 63' InfoWindow '0 0 0' InfoText '255 255 255'
        ActiveTitle '0 0 0' TitleText '255 255 255' InactiveTitle '0 0 0'
        InactiveTitleText '63 242 63' AppWorkSpace '0 0 0' Scrollbar '0 0 0'
        HotTrackingColor '255 255 0'
    )
    local i
    for ((i = 0; i < ${#scheme[@]}; i += 2)); do
        wine_reg_add "$colours" /v "${scheme[i]}" /d "${scheme[i + 1]}"
    done
    # HCF_HIGHCONTRASTON and the flags Windows sets with it.
    wine_reg_add "$contrast" /v Flags /d 127
}

# The Windows the prefix's programs run on from now on, and whether its apps are dark, as the
# Windows version and Settings > Personalisation > Colours say them: "win10" or "win11", and
# "light" or "dark" (AppsUseLightTheme). Qt draws with the windows11 style on Windows 11 and
# follows the dark setting there; on Windows 10 it keeps the light palette.
wine_set_windows() {
    wine_reg_add 'HKCU\Software\Wine' /v Version /d "$1"
    local light=1
    [ "$2" != dark ] || light=0
    wine_reg_add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize' \
        /v AppsUseLightTheme /t REG_DWORD /d "$light"
}

# A Unix path as a Windows path: wine sees the Unix root as drive Z:.
wine_windows_path() {
    local path=${1//\//\\}
    echo "Z:$path"
}

# The Windows path on which programs of the cross build find their DLLs: Qt for Windows in QT_FOLDER
# and the mingw-w64 runtime.
wine_dll_path() {
    local runtime
    runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
    echo "$(wine_windows_path "$1/bin");$(wine_windows_path "$runtime");$(wine_windows_path /usr/x86_64-w64-mingw32/lib)"
}
