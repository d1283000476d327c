cmake_minimum_required(VERSION 3.25)
# Prints a size in MiB, so that the build output shows what users download and install. Run as a
# script with FILE, prints that file's size.
function(print_size what bytes)
    math(EXPR tenths "${bytes} * 10 / 1048576")
    math(EXPR whole "${tenths} / 10")
    math(EXPR tenth "${tenths} % 10")
    message(STATUS "${what}: ${whole}.${tenth} MiB (${bytes} bytes)")
endfunction()

if(DEFINED FILE)
    file(SIZE "${FILE}" bytes)
    get_filename_component(name "${FILE}" NAME)
    print_size("${name}" ${bytes})
endif()
