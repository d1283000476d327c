# The Windows installation: corvessa.exe with the Qt DLLs, plugins and translations it loads and the
# mingw-w64 runtime, laid out as Qt expects beside a relocated program (qt.conf), with the licence
# of each part. From it, stripped, the NSIS installer and a portable zip of the same folder.
set(qt ${CORVESSA_QT_WINDOWS})
# Every file the folder holds besides the program, which the staging below depends on: a file that
# changes is staged again.
set(shipped_files "")
# Installs FILE... as install(FILES FILE... DESTINATION ... [RENAME ...]) does, and ships them.
macro(ship)
    install(FILES ${ARGV})
    cmake_parse_arguments(ship "" "DESTINATION;RENAME" "" ${ARGV})
    list(APPEND shipped_files ${ship_UNPARSED_ARGUMENTS})
endmacro()
install(TARGETS corvessa RUNTIME DESTINATION .)
ship(${qt}/bin/Qt6Core.dll ${qt}/bin/Qt6Gui.dll ${qt}/bin/Qt6Widgets.dll DESTINATION .)
ship(${qt}/plugins/platforms/qwindows.dll DESTINATION platforms)
ship(${qt}/plugins/styles/qmodernwindowsstyle.dll DESTINATION styles)
foreach(runtime libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}")
        set(path /usr/x86_64-w64-mingw32/lib/${runtime})
    endif()
    ship(${path} DESTINATION .)
endforeach()
# Qt's own texts in Italian, as Qt for Windows holds them (Debian's, of the same Qt version).
ship(${qt}/translations/qtbase_it.qm DESTINATION translations)
ship(${CMAKE_CURRENT_SOURCE_DIR}/windows/qt.conf DESTINATION .)

# The licences of what the folder holds: the program's; Qt's, with the parts of Qt's own sources
# that the shipped DLLs were built from (gathered when Qt for Windows was built); and the mingw-w64
# runtime's, as Debian's copyright files of the packages that ship it state them (libstdc++ and
# libgcc under the GCC Runtime Library Exception, winpthreads and the C runtime start-up code).
ship(${PROJECT_SOURCE_DIR}/LICENSE DESTINATION licenses RENAME Corvessa.txt)
install(DIRECTORY ${qt}/licenses/ DESTINATION licenses/Qt)
file(GLOB_RECURSE qt_licences CONFIGURE_DEPENDS ${qt}/licenses/*)
list(APPEND shipped_files ${qt_licences})
ship(/usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright
     DESTINATION licenses RENAME GCC-runtime-libraries.txt)
ship(/usr/share/doc/mingw-w64-x86-64-dev/copyright DESTINATION licenses RENAME mingw-w64-runtime.txt)

# The build's one time, in every file it writes (the zip's entries, the installed files' dates, the
# signatures): SOURCE_DATE_EPOCH's where it is set (scripts/windows.sh and scripts/release.sh set
# the last commit's), so that the same commit gives the same bytes.
string(TIMESTAMP build_time "%s" UTC)

# Authenticode signing, where a certificate and its key are given (scripts/release.sh takes them
# from the environment): corvessa.exe, filework.exe, the uninstaller and the setup, each through
# windows/sign.sh, made here. Without a time-stamping server a signature carries the build's time,
# and a signed build is as reproducible as an unsigned one.
set(CORVESSA_SIGN_CERT "" CACHE FILEPATH "Authenticode certificate (PEM), with its chain")
set(CORVESSA_SIGN_KEY "" CACHE FILEPATH "The certificate's private key (PEM, not encrypted)")
set(CORVESSA_SIGN_TIMESTAMP "" CACHE STRING "An RFC 3161 time-stamping server's URL, if any")
set(sign_script "")
if(CORVESSA_SIGN_CERT OR CORVESSA_SIGN_KEY)
    if(NOT CORVESSA_SIGN_CERT OR NOT CORVESSA_SIGN_KEY)
        message(FATAL_ERROR "Signing needs both CORVESSA_SIGN_CERT and CORVESSA_SIGN_KEY.")
    endif()
    find_program(OSSLSIGNCODE osslsigncode REQUIRED)
    # The settings go into the script as single-quoted words, whatever they hold.
    foreach(setting OSSLSIGNCODE CORVESSA_SIGN_CERT CORVESSA_SIGN_KEY CORVESSA_SIGN_TIMESTAMP)
        string(REPLACE "'" "'\\''" quoted "${${setting}}")
        set(${setting}_QUOTED "'${quoted}'")
    endforeach()
    set(sign_script ${CMAKE_CURRENT_BINARY_DIR}/windows/sign.sh)
    configure_file(windows/sign.sh.in ${sign_script} @ONLY)
endif()

# The folder as it is installed, stripped of symbols and debugging data, corvessa.exe signed, every
# file dated with the build's time, and the lists of its files for the installer.
set(stage ${CMAKE_CURRENT_BINARY_DIR}/windows/stage/Corvessa)
set(lists ${CMAKE_CURRENT_BINARY_DIR}/windows/lists)
add_custom_command(
    OUTPUT ${lists}/files.nsh ${lists}/size.nsh
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
    COMMAND ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --prefix ${stage}
    COMMAND ${CMAKE_COMMAND} -DSTAGE=${stage} -DLISTS=${lists} -DSTRIP=${CMAKE_STRIP}
            -DSIGN=${sign_script} -DTIME=${build_time}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/windows/stage.cmake
    DEPENDS corvessa ${CMAKE_CURRENT_SOURCE_DIR}/windows/stage.cmake ${shipped_files}
            ${sign_script}
    COMMENT "Staging the Windows installation")

# A portable copy: the same folder in a zip, which starts from wherever it is unpacked.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(CORVESSA_PORTABLE ${PROJECT_BINARY_DIR}/corvessa-${PROJECT_VERSION}-windows-x64.zip)
add_custom_command(
    OUTPUT ${CORVESSA_PORTABLE}
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/windows/portable-zip.py
            ${CORVESSA_PORTABLE} ${stage} ${build_time}
    COMMAND ${CMAKE_COMMAND} -DFILE=${CORVESSA_PORTABLE} -P ${CMAKE_CURRENT_SOURCE_DIR}/windows/size.cmake
    DEPENDS ${lists}/files.nsh ${CMAKE_CURRENT_SOURCE_DIR}/windows/portable-zip.py
    COMMENT "Making the portable zip")
add_custom_target(corvessa_portable ALL DEPENDS ${CORVESSA_PORTABLE})

# The setup's work on the files and the registry, a small program of its own that the setup and
# the uninstaller carry (filework/filework.h), in parts of one topic each that share internal.h;
# its library is tested on its own. Static, so that it needs no DLL of the folder it installs;
# stripped, as it ships.
set(filework_sources
    windows/filework/text.cpp windows/filework/paths.cpp windows/filework/files.cpp
    windows/filework/records.cpp windows/filework/journal.cpp windows/filework/entries.cpp
    windows/filework/folders.cpp windows/filework/jobs.cpp windows/filework/internal.h
    windows/filework/filework.h windows/filework/protocol.h)
add_library(corvessa_filework_core STATIC ${filework_sources})
target_include_directories(corvessa_filework_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/windows/filework)
target_compile_definitions(corvessa_filework_core PUBLIC UNICODE _UNICODE)
target_link_libraries(corvessa_filework_core PUBLIC corvessa_options ole32 uuid shell32 bcrypt)
add_executable(corvessa_filework WIN32 windows/filework/main.cpp)
set_target_properties(corvessa_filework PROPERTIES OUTPUT_NAME filework
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/windows)
target_link_libraries(corvessa_filework PRIVATE corvessa_filework_core)
target_link_options(corvessa_filework PRIVATE -static -s)
set(CORVESSA_FILEWORK ${CMAKE_CURRENT_BINARY_DIR}/windows/filework.exe)
if(sign_script)
    # A signed copy for the setup and the uninstaller to carry.
    set(CORVESSA_FILEWORK ${CMAKE_CURRENT_BINARY_DIR}/windows/signed/filework.exe)
    add_custom_command(
        OUTPUT ${CORVESSA_FILEWORK}
        COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:corvessa_filework> ${CORVESSA_FILEWORK}
        COMMAND sh ${sign_script} ${CORVESSA_FILEWORK}
        DEPENDS corvessa_filework ${sign_script}
        COMMENT "Signing filework.exe")
endif()
# The same program counting its steps, which can stop after any one: for the test that stops it
# there (tests/windows/setup-crash-test.sh).
if(CORVESSA_BUILD_TESTS)
    add_executable(corvessa_filework_steps WIN32 windows/filework/main.cpp ${filework_sources})
    target_compile_definitions(corvessa_filework_steps PRIVATE UNICODE _UNICODE FILEWORK_STEP_HOOK)
    target_link_libraries(corvessa_filework_steps PRIVATE corvessa_options ole32 uuid shell32 bcrypt)
    target_link_options(corvessa_filework_steps PRIVATE -static)
endif()

find_program(MAKENSIS makensis)
if(MAKENSIS)
    set(CORVESSA_SETUP ${PROJECT_BINARY_DIR}/corvessa-${PROJECT_VERSION}-setup.exe)
    set(CORVESSA_ICON ${icon_dir}/corvessa.ico)
    set(CORVESSA_LISTS ${lists})
    set(CORVESSA_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
    set(CORVESSA_SETUP_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/windows/setup)
    file(GLOB setup_sources CONFIGURE_DEPENDS ${CORVESSA_SETUP_SOURCES}/*.nsh)
    # What the setup's scripts and filework.exe say to each other, as protocol.h declares it: the
    # exit codes, the environment variables that carry paths, the commands' names.
    set(protocol_header ${CMAKE_CURRENT_SOURCE_DIR}/windows/filework/protocol.h)
    file(STRINGS ${protocol_header} exit_codes REGEX "^ *kExit[A-Za-z]+ = [0-9]+,")
    file(STRINGS ${protocol_header} variables REGEX "// filework_env [A-Z]+$")
    file(STRINGS ${protocol_header} commands REGEX "^ *{L\"[a-z-]+\", [0-9]+,")
    set(protocol "; What the setup and filework.exe say to each other, from filework/protocol.h.\n")
    foreach(line IN LISTS exit_codes)
        string(REGEX REPLACE "^ *kExit([A-Za-z]+) = ([0-9]+),.*$" "\\1;\\2" code "${line}")
        list(GET code 0 name)
        list(GET code 1 value)
        string(TOUPPER "${name}" name)
        string(APPEND protocol "!define FILEWORK_${name} ${value}\n")
    endforeach()
    foreach(line IN LISTS variables)
        string(REGEX REPLACE "^.*L\"([A-Z_]+)\";.*filework_env ([A-Z]+)$" "\\2;\\1" variable
               "${line}")
        list(GET variable 0 name)
        list(GET variable 1 value)
        string(APPEND protocol "!define FILEWORK_ENV_${name} ${value}\n")
    endforeach()
    foreach(line IN LISTS commands)
        string(REGEX REPLACE "^ *{L\"([a-z-]+)\", ([0-9]+),.*$" "\\1;\\2" command "${line}")
        list(GET command 0 name)
        list(GET command 1 words)
        string(TOUPPER "${name}" define)
        string(REPLACE "-" "_" define "${define}")
        string(APPEND protocol "!define FILEWORK_COMMAND_${define} ${name}\n"
                               "!define FILEWORK_WORDS_${define} ${words}\n")
    endforeach()
    string(APPEND protocol "!define FILEWORK_LINE_BREAK \"\${U+1F}\"\n")
    file(CONFIGURE OUTPUT windows/protocol.nsh CONTENT "${protocol}" @ONLY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${protocol_header})
    set(CORVESSA_PROTOCOL ${CMAKE_CURRENT_BINARY_DIR}/windows/protocol.nsh)
    configure_file(windows/corvessa.nsi.in windows/corvessa.nsi @ONLY)
    # Signing runs sign.sh from the folder makensis runs in: no path goes into the commands
    # makensis hands to the shell but the file it signs.
    set(sign_define "")
    if(sign_script)
        set(sign_define -DSIGN)
    endif()
    add_custom_command(
        OUTPUT ${CORVESSA_SETUP}
        COMMAND ${MAKENSIS} -V2 -WX -NOCD ${sign_define}
                ${CMAKE_CURRENT_BINARY_DIR}/windows/corvessa.nsi
        COMMAND ${CMAKE_COMMAND} -DFILE=${CORVESSA_SETUP} -P ${CMAKE_CURRENT_SOURCE_DIR}/windows/size.cmake
        DEPENDS ${lists}/files.nsh corvessa_icons corvessa_filework ${CORVESSA_FILEWORK}
                ${setup_sources}
                ${CORVESSA_PROTOCOL} ${sign_script}
                ${CMAKE_CURRENT_BINARY_DIR}/windows/corvessa.nsi
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/windows
        COMMENT "Making the Windows installer")
    add_custom_target(corvessa_setup ALL DEPENDS ${CORVESSA_SETUP})
endif()
