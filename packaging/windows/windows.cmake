# The Windows installation: corvessa.exe with the Qt DLLs, plugins and translations it loads and the
# mingw-w64 runtime, laid out as Qt expects beside a relocated program (qt.conf), with the licence
# of each part. From it, stripped, the NSIS installer and a portable zip of the same folder.
set(qt ${CORVESSA_QT_WINDOWS})
install(TARGETS corvessa RUNTIME DESTINATION .)
install(FILES ${qt}/bin/Qt6Core.dll ${qt}/bin/Qt6Gui.dll ${qt}/bin/Qt6Widgets.dll DESTINATION .)
install(FILES ${qt}/plugins/platforms/qwindows.dll DESTINATION platforms)
install(FILES ${qt}/plugins/styles/qwindowsvistastyle.dll DESTINATION styles)
foreach(runtime libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}")
        set(path /usr/x86_64-w64-mingw32/lib/${runtime})
    endif()
    install(FILES ${path} DESTINATION .)
endforeach()
# Qt's own texts in Italian, as Qt for Windows holds them (Debian's, of the same Qt version).
install(FILES ${qt}/translations/qtbase_it.qm DESTINATION translations)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/windows/qt.conf DESTINATION .)

# The licences of what the folder holds: the program's; Qt's, with the parts of Qt's own sources
# that the shipped DLLs were built from (gathered when Qt for Windows was built); and the mingw-w64
# runtime's, as Debian's copyright files of the packages that ship it state them (libstdc++ and
# libgcc under the GCC Runtime Library Exception, winpthreads and the C runtime start-up code).
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION licenses RENAME Corvessa.txt)
install(DIRECTORY ${qt}/licenses/ DESTINATION licenses/Qt)
install(FILES /usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright
        DESTINATION licenses RENAME GCC-runtime-libraries.txt)
install(FILES /usr/share/doc/mingw-w64-x86-64-dev/copyright
        DESTINATION licenses RENAME mingw-w64-runtime.txt)

# The folder as it is installed, stripped of symbols and debugging data, and the lists of its
# files for the installer.
set(stage ${CMAKE_CURRENT_BINARY_DIR}/windows/stage/Corvessa)
set(lists ${CMAKE_CURRENT_BINARY_DIR}/windows/lists)
add_custom_command(
    OUTPUT ${lists}/files.nsh ${lists}/size.nsh
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
    COMMAND ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --prefix ${stage}
    COMMAND ${CMAKE_COMMAND} -DSTAGE=${stage} -DLISTS=${lists} -DSTRIP=${CMAKE_STRIP}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/windows/stage.cmake
    DEPENDS corvessa ${CMAKE_CURRENT_SOURCE_DIR}/windows/stage.cmake
            ${CMAKE_CURRENT_SOURCE_DIR}/windows/qt.conf ${PROJECT_SOURCE_DIR}/LICENSE
    COMMENT "Staging the Windows installation")

# A portable copy: the same folder in a zip, which starts from wherever it is unpacked. Its files
# carry one time: SOURCE_DATE_EPOCH's where it is set (scripts/windows.sh sets the last commit's).
string(TIMESTAMP zip_time "%Y-%m-%d %H:%M:%S UTC" UTC)
set(CORVESSA_PORTABLE ${PROJECT_BINARY_DIR}/corvessa-${PROJECT_VERSION}-windows-x64.zip)
add_custom_command(
    OUTPUT ${CORVESSA_PORTABLE}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${CORVESSA_PORTABLE}
    COMMAND ${CMAKE_COMMAND} -E tar cf ${CORVESSA_PORTABLE} --format=zip "--mtime=${zip_time}" Corvessa
    COMMAND ${CMAKE_COMMAND} -DFILE=${CORVESSA_PORTABLE} -P ${CMAKE_CURRENT_SOURCE_DIR}/windows/size.cmake
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/windows/stage
    DEPENDS ${lists}/files.nsh
    COMMENT "Making the portable zip")
add_custom_target(corvessa_portable ALL DEPENDS ${CORVESSA_PORTABLE})

# The setup's work on the files and the registry, a small program of its own that the setup and
# the uninstaller carry (filework/filework.h); its library is tested on its own. Static, so that
# it needs no DLL of the folder it installs; stripped, as it ships.
add_library(corvessa_filework_core STATIC windows/filework/filework.cpp
            windows/filework/filework.h)
target_include_directories(corvessa_filework_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/windows/filework)
target_compile_definitions(corvessa_filework_core PUBLIC UNICODE _UNICODE)
target_link_libraries(corvessa_filework_core PUBLIC corvessa_options ole32 uuid shell32 bcrypt)
add_executable(corvessa_filework WIN32 windows/filework/main.cpp)
set_target_properties(corvessa_filework PROPERTIES OUTPUT_NAME filework
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/windows)
target_link_libraries(corvessa_filework PRIVATE corvessa_filework_core)
target_link_options(corvessa_filework PRIVATE -static -s)
# The same program counting its steps, which can stop after any one: for the test that stops it
# there (tests/windows/setup-crash-test.sh).
if(CORVESSA_BUILD_TESTS)
    add_executable(corvessa_filework_steps WIN32 windows/filework/main.cpp
                   windows/filework/filework.cpp)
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
    set(CORVESSA_FILEWORK ${CMAKE_CURRENT_BINARY_DIR}/windows/filework.exe)
    set(CORVESSA_SETUP_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/windows/setup)
    file(GLOB setup_sources CONFIGURE_DEPENDS ${CORVESSA_SETUP_SOURCES}/*.nsh)
    # filework.exe's exit codes, as its header declares them, for the setup's scripts.
    file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/windows/filework/filework.h exit_codes
         REGEX "^ *kExit[A-Za-z]+ = [0-9]+,")
    set(protocol "; filework.exe's exit codes, from filework/filework.h.\n")
    foreach(line IN LISTS exit_codes)
        string(REGEX REPLACE "^ *kExit([A-Za-z]+) = ([0-9]+),.*$" "\\1;\\2" code "${line}")
        list(GET code 0 name)
        list(GET code 1 value)
        string(TOUPPER "${name}" name)
        string(APPEND protocol "!define FILEWORK_${name} ${value}\n")
    endforeach()
    file(CONFIGURE OUTPUT windows/protocol.nsh CONTENT "${protocol}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 ${CMAKE_CURRENT_SOURCE_DIR}/windows/filework/filework.h)
    set(CORVESSA_PROTOCOL ${CMAKE_CURRENT_BINARY_DIR}/windows/protocol.nsh)
    configure_file(windows/corvessa.nsi.in windows/corvessa.nsi @ONLY)
    add_custom_command(
        OUTPUT ${CORVESSA_SETUP}
        COMMAND ${MAKENSIS} -V2 -WX -NOCD ${CMAKE_CURRENT_BINARY_DIR}/windows/corvessa.nsi
        COMMAND ${CMAKE_COMMAND} -DFILE=${CORVESSA_SETUP} -P ${CMAKE_CURRENT_SOURCE_DIR}/windows/size.cmake
        DEPENDS ${lists}/files.nsh corvessa_icons corvessa_filework ${setup_sources}
                ${CORVESSA_PROTOCOL}
                ${CMAKE_CURRENT_BINARY_DIR}/windows/corvessa.nsi
        COMMENT "Making the Windows installer")
    add_custom_target(corvessa_setup ALL DEPENDS ${CORVESSA_SETUP})
endif()
