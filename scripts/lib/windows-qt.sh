#!/usr/bin/env bash
# Builds Qt for Windows (x86_64, mingw-w64) from Debian 13's own qt6-base source (Qt 6.8, a series
# with long-term support), once per machine, into a versioned cache outside the source tree, and
# prints its folder. A later run finds it in seconds. It runs where the Windows build's tools are
# (windows-system.sh): Debian 13's mingw-w64, and Qt host tools of the same version.
#
# Only what Corvessa and its tests use: Core, Gui, Widgets, Test, the windows platform plugin and
# the styles, without the widgets, formats and subsystems nothing here uses (each is a configure
# feature of Qt's; they take a third of the build's time). Text is drawn through DirectWrite and
# GDI, as on any Windows: no FreeType. Shared libraries, so that the installer ships the same DLLs
# the tests run against and plugins load as on any Windows Qt installation; stripped, as shipped.
# The licences of the parts of Qt's sources that went into them are written beside them.
set -euo pipefail
cd "$(dirname "$0")/../.."
[ -n "${CORVESSA_WINDOWS_SYSTEM:-}" ] || exec scripts/lib/windows-system.sh "$PWD/scripts/lib/windows-qt.sh"
source=$PWD

prefix=$(cmake -P cmake/windows-qt-folder.cmake)
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

work=$prefix.work
rm -rf "$work" "$prefix"
mkdir -p "$work"
cd "$work"

# The source comes from the machine's own Debian mirrors: a deb-src twin of each enabled deb entry,
# in a private apt configuration, so the system's sources stay as they are.
mkdir -p apt/sources.list.d apt/lists/partial
for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    sed 's/^Types:.*\bdeb\b.*$/Types: deb-src/' "$file" >"apt/sources.list.d/$(basename "$file")"
done
if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list >apt/sources.list
else
    : >apt/sources.list
fi
apt_options=(-o "Dir::Etc::SourceList=$work/apt/sources.list"
             -o "Dir::Etc::SourceParts=$work/apt/sources.list.d"
             -o "Dir::State::Lists=$work/apt/lists")
apt-get "${apt_options[@]}" update >&2
apt-get "${apt_options[@]}" source --download-only qt6-base >&2
dpkg-source -x qt6-base_*.dsc qtbase >&2

# Debian's source leaves out the tablet header; wine's wintab.h and pktdef.h describe the same API
# and need three macros of wine's own build to stand alone. Tablet (pen) input then works as in any
# Windows Qt program.
mkdir -p wintab
for header in wintab.h pktdef.h; do
    {
        echo '#pragma once'
        echo '#define WINELIB_NAME_AW(name) name##W'
        echo '#define DECL_WINELIB_TYPE_AW(type) typedef WINELIB_NAME_AW(type) type;'
        echo '#ifndef API'
        echo '#define API WINAPI'
        echo '#endif'
        cat "/usr/include/wine/wine/windows/$header"
    } >"wintab/$header"
done

multiarch=$(gcc -print-multiarch)
# Every time the build writes (rcc's times of the resources it compiles in, the linker's) is the
# source's own, as Debian's packages are built: not the time of the run that first built this
# cache, nor the commit that run was made from.
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l qtbase/debian/changelog -S Timestamp)
export SOURCE_DATE_EPOCH
# A cached Qt is taken as it is: any change to what is built or how (these flags, the features
# below, the patches above) needs a new tag in cmake/windows-qt.txt, or machines that built the
# old one keep using it. The DLLs come out the same wherever and whenever they are built: a source
# file is named relative to the work folder (in a message), and the linker writes no time of its
# own (in the export table; the staging of the Windows build dates the headers). Graphics view,
# command link buttons and style sheets stay in, though the program uses none of them: the
# windows11 style, which Windows 11 users get, is written against them (a menu's drop shadow is a
# graphics effect), and with style sheets the Windows build takes a user's style sheet as the Linux
# build does. No SBOM: Debian's source lacks a file Qt's SBOM step reads.
cmake -S qtbase -B build -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$source/cmake/windows-toolchain.cmake" \
    -DCORVESSA_BUILDING_QT=ON \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_C_FLAGS="-ffile-prefix-map=$work/=" \
    -DCMAKE_CXX_FLAGS="-I$work/wintab -ffile-prefix-map=$work/=" \
    -DCMAKE_SHARED_LINKER_FLAGS=-Wl,--no-insert-timestamp \
    -DCMAKE_MODULE_LINKER_FLAGS=-Wl,--no-insert-timestamp \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$multiarch/cmake" \
    -DBUILD_SHARED_LIBS=ON \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DQT_GENERATE_SBOM=OFF \
    -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_opengl_dynamic=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_vulkan=OFF \
    -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_xml=OFF \
    -DFEATURE_concurrent=OFF -DFEATURE_printsupport=OFF -DFEATURE_icu=OFF \
    -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_freetype=OFF -DFEATURE_direct2d1_1=OFF -DFEATURE_ico=OFF \
    -DFEATURE_mimetype=OFF -DFEATURE_sharedmemory=OFF -DFEATURE_systemsemaphore=OFF \
    -DFEATURE_hijricalendar=OFF -DFEATURE_islamiccivilcalendar=OFF -DFEATURE_jalalicalendar=OFF \
    -DFEATURE_pdf=OFF -DFEATURE_textodfwriter=OFF -DFEATURE_textmarkdownreader=OFF \
    -DFEATURE_textmarkdownwriter=OFF -DFEATURE_movie=OFF -DFEATURE_systemtrayicon=OFF \
    -DFEATURE_imageformat_ppm=OFF -DFEATURE_imageformat_xbm=OFF -DFEATURE_undocommand=OFF \
    -DFEATURE_columnview=OFF -DFEATURE_datawidgetmapper=OFF \
    -DFEATURE_mdiarea=OFF -DFEATURE_dockwidget=OFF -DFEATURE_calendarwidget=OFF \
    -DFEATURE_datetimeedit=OFF -DFEATURE_colordialog=OFF -DFEATURE_fontdialog=OFF \
    -DFEATURE_wizard=OFF -DFEATURE_progressdialog=OFF -DFEATURE_errormessage=OFF \
    -DFEATURE_splashscreen=OFF -DFEATURE_lcdnumber=OFF -DFEATURE_dial=OFF \
    -DFEATURE_keysequenceedit=OFF -DFEATURE_syntaxhighlighter=OFF -DFEATURE_textbrowser=OFF \
    -DFEATURE_toolbox=OFF -DFEATURE_scroller=OFF \
    -DFEATURE_style_fusion=OFF >&2
cmake --build build --parallel "$(nproc)" >&2
cmake --install build --strip >&2
# The licences of what the shipped DLLs were built from, found by the build's own records.
python3 "$source/scripts/lib/qt-licences.py" qtbase build "$prefix/licenses" \
    "Debian's qt6-base $(dpkg-parsechangelog -l qtbase/debian/changelog -S Version) source" >&2
# Qt's own texts in Italian, where this Qt looks for them: Debian's, of the same Qt version.
mkdir -p "$prefix/translations"
cp /usr/share/qt6/translations/qtbase_it.qm "$prefix/translations/"
touch "$prefix/.complete"
cd /
rm -rf "$work"
echo "$prefix"
