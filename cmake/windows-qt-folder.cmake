# Where Qt for Windows is kept, decided in this one place: a versioned folder (the tag in
# windows-qt.txt) per machine for root, in the user's cache otherwise; CORVESSA_QT_WINDOWS in the
# environment names another. The toolchain includes this file; scripts/lib/windows-qt.sh runs it
# with `cmake -P`, which prints the folder.
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/windows-qt.txt" _corvessa_qt_tag LIMIT_COUNT 1)
if(NOT "$ENV{CORVESSA_QT_WINDOWS}" STREQUAL "")
    set(CORVESSA_QT_WINDOWS_FOLDER "$ENV{CORVESSA_QT_WINDOWS}")
else()
    execute_process(COMMAND id -u OUTPUT_VARIABLE _corvessa_uid OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(_corvessa_uid STREQUAL "0")
        set(_corvessa_cache /var/cache/corvessa)
    elseif(NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
        set(_corvessa_cache "$ENV{XDG_CACHE_HOME}/corvessa")
    else()
        set(_corvessa_cache "$ENV{HOME}/.cache/corvessa")
    endif()
    set(CORVESSA_QT_WINDOWS_FOLDER "${_corvessa_cache}/qt-${_corvessa_qt_tag}")
endif()
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${CORVESSA_QT_WINDOWS_FOLDER}")
endif()
