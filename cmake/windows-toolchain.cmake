# Cross-building for 64-bit Windows with mingw-w64 (posix threads, as Qt's threads need).
#
# Used twice: by scripts/lib/windows-qt.sh to build Qt itself, and by the `windows` preset, where it
# also points CMake at that Qt, kept in a versioned cache outside the source tree.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# CMake reads this file again for each of its own test builds (compiler checks, Qt's feature
# checks), where only the variables named here are set.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CORVESSA_BUILDING_QT CORVESSA_QT_WINDOWS)

if(NOT CORVESSA_BUILDING_QT)
    # Decided anew at every configure, so that a build folder follows a new tag of Qt for Windows
    # (CORVESSA_QT_WINDOWS in the environment names another folder).
    unset(CORVESSA_QT_WINDOWS CACHE)
    include("${CMAKE_CURRENT_LIST_DIR}/windows-qt-folder.cmake")
    set(CORVESSA_QT_WINDOWS "${CORVESSA_QT_WINDOWS_FOLDER}")
    if(NOT EXISTS "${CORVESSA_QT_WINDOWS}/.complete")
        message(FATAL_ERROR "Qt for Windows is not built in ${CORVESSA_QT_WINDOWS}. Build it once "
                            "with scripts/lib/windows-qt.sh (scripts/windows.sh does it too).")
    endif()
    list(APPEND CMAKE_PREFIX_PATH "${CORVESSA_QT_WINDOWS}")
    list(APPEND CMAKE_FIND_ROOT_PATH "${CORVESSA_QT_WINDOWS}")
    # moc, rcc and uic are Debian's own: the host Qt is the same version.
    set(QT_HOST_PATH /usr CACHE PATH "")
    set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/cmake CACHE PATH "")
    # Tests run under wine, in the wine prefix each names (tests/windows/CMakeLists.txt).
    set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh;${CORVESSA_QT_WINDOWS}")
endif()

list(APPEND CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
