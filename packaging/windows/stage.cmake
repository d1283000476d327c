cmake_minimum_required(VERSION 3.25)
# Finishes the staged installation folder STAGE: strips every program and DLL of its symbols and
# debugging data (STRIP: the cross toolchain's strip), signs corvessa.exe where SIGN names the
# build's sign.sh, dates every file and folder with TIME (seconds since 1970) where it is given,
# then writes into LISTS the list of its files for the installer (files.nsh) and the folder's size
# for Add/Remove Programs (size.nsh).
include(${CMAKE_CURRENT_LIST_DIR}/size.cmake)

file(GLOB_RECURSE binaries "${STAGE}/*.exe" "${STAGE}/*.dll")
foreach(binary IN LISTS binaries)
    execute_process(COMMAND ${STRIP} --strip-unneeded "${binary}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
if(SIGN)
    execute_process(COMMAND sh ${SIGN} "${STAGE}/corvessa.exe" COMMAND_ERROR_IS_FATAL ANY)
endif()
# The setup gives each installed file the date it was staged with.
if(TIME)
    file(GLOB_RECURSE dated LIST_DIRECTORIES true "${STAGE}/*")
    execute_process(COMMAND touch -h -d @${TIME} ${STAGE} ${dated} COMMAND_ERROR_IS_FATAL ANY)
endif()

file(GLOB_RECURSE staged RELATIVE "${STAGE}" "${STAGE}/*")
list(SORT staged)
set(files "")
set(bytes 0)
set(longest 0)
foreach(path IN LISTS staged)
    string(LENGTH "${path}" length)
    if(length GREATER longest)
        set(longest ${length})
    endif()
    get_filename_component(folder "${path}" DIRECTORY)
    string(REPLACE "/" "\\" windows_path "${path}")
    string(REPLACE "/" "\\" windows_folder "${folder}")
    string(APPEND files "    !insertmacro \${MACRO} \"${windows_path}\" \"${windows_folder}\" \"${STAGE}/${path}\"\n")
    file(SIZE "${STAGE}/${path}" size)
    math(EXPR bytes "${bytes} + ${size}")
endforeach()
file(WRITE "${LISTS}/files.nsh" "\
; Calls MACRO with each file of the installation: its path in the folder, the folder that holds it
; there (empty for the top) and the file to take it from.
!macro ForEachShippedFile MACRO
${files}!macroend
")
# Add/Remove Programs counts in KiB.
math(EXPR kib "(${bytes} + 1023) / 1024")
# The longest path of the program in an installation's folder: its version's folder (a version of
# up to 14 characters with "-99" after it), "\" and the longest path in the stage.
math(EXPR longest "18 + ${longest}")
file(WRITE "${LISTS}/size.nsh" "!define ESTIMATED_SIZE ${kib}\n!define LONGEST_NAME ${longest}\n")
print_size("Installed folder" ${bytes})
