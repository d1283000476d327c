cmake_minimum_required(VERSION 3.25)
# Finishes the staged installation folder STAGE: strips every program and DLL of its symbols and
# debugging data (STRIP: the cross toolchain's strip), then writes into LISTS the NSIS lines that
# install every file and remove them again, folders last (files.nsh, uninstall.nsh), and the
# folder's size for Add/Remove Programs (size.nsh).
include(${CMAKE_CURRENT_LIST_DIR}/size.cmake)

file(GLOB_RECURSE binaries "${STAGE}/*.exe" "${STAGE}/*.dll")
foreach(binary IN LISTS binaries)
    execute_process(COMMAND ${STRIP} --strip-unneeded "${binary}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()

file(GLOB_RECURSE staged RELATIVE "${STAGE}" "${STAGE}/*")
list(SORT staged)
set(install_lines "")
set(uninstall_lines "")
set(folders "")
set(bytes 0)
foreach(path IN LISTS staged)
    get_filename_component(folder "${path}" DIRECTORY)
    string(REPLACE "/" "\\" windows_path "${path}")
    string(REPLACE "/" "\\" windows_folder "${folder}")
    string(APPEND install_lines "SetOutPath \"$INSTDIR\\${windows_folder}\"\n")
    string(APPEND install_lines "File \"${STAGE}/${path}\"\n")
    string(APPEND uninstall_lines "Delete \"$INSTDIR\\${windows_path}\"\n")
    if(folder AND NOT folder IN_LIST folders)
        list(APPEND folders "${folder}")
    endif()
    file(SIZE "${STAGE}/${path}" size)
    math(EXPR bytes "${bytes} + ${size}")
endforeach()
string(APPEND install_lines "SetOutPath \"$INSTDIR\"\n")
# Inner folders before the folders that hold them.
list(SORT folders ORDER DESCENDING)
foreach(folder IN LISTS folders)
    string(REPLACE "/" "\\" windows_folder "${folder}")
    string(APPEND uninstall_lines "RMDir \"$INSTDIR\\${windows_folder}\"\n")
endforeach()
file(WRITE "${LISTS}/files.nsh" "${install_lines}")
file(WRITE "${LISTS}/uninstall.nsh" "${uninstall_lines}")
# Add/Remove Programs counts in KiB.
math(EXPR kib "(${bytes} + 1023) / 1024")
file(WRITE "${LISTS}/size.nsh" "!define ESTIMATED_SIZE ${kib}\n")
print_size("Installed folder" ${bytes})
