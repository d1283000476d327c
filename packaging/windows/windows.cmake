# The Windows installation: corvessa.exe with the Qt DLLs, plugins and translations it loads and the
# mingw-w64 runtime, laid out as Qt expects beside a relocated program (qt.conf); and the NSIS
# installer that installs exactly that folder.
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
# Qt's own texts in Italian: Debian's translations of the same Qt version.
install(FILES /usr/share/qt6/translations/qtbase_it.qm DESTINATION translations)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/windows/qt.conf DESTINATION .)

find_program(MAKENSIS makensis)
if(MAKENSIS)
    set(stage ${CMAKE_CURRENT_BINARY_DIR}/windows/stage)
    set(CORVESSA_SETUP ${PROJECT_BINARY_DIR}/corvessa-${PROJECT_VERSION}-setup.exe)
    set(CORVESSA_ICON ${icon_dir}/corvessa.ico)
    set(CORVESSA_FILE_LIST ${CMAKE_CURRENT_BINARY_DIR}/windows/files.nsh)
    set(CORVESSA_UNINSTALL_LIST ${CMAKE_CURRENT_BINARY_DIR}/windows/uninstall.nsh)
    configure_file(windows/corvessa.nsi.in windows/corvessa.nsi @ONLY)
    add_custom_command(
        OUTPUT ${CORVESSA_SETUP}
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
        COMMAND ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --prefix ${stage}
        COMMAND ${CMAKE_COMMAND} -DSTAGE=${stage} -DFILES=${CORVESSA_FILE_LIST}
                -DUNINSTALL=${CORVESSA_UNINSTALL_LIST}
                -P ${CMAKE_CURRENT_SOURCE_DIR}/windows/filelist.cmake
        COMMAND ${MAKENSIS} -V2 -NOCD ${CMAKE_CURRENT_BINARY_DIR}/windows/corvessa.nsi
        DEPENDS corvessa corvessa_icons ${CMAKE_CURRENT_BINARY_DIR}/windows/corvessa.nsi
                ${CMAKE_CURRENT_SOURCE_DIR}/windows/filelist.cmake
        COMMENT "Making the Windows installer")
    add_custom_target(corvessa_setup ALL DEPENDS ${CORVESSA_SETUP})
endif()
