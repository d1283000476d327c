# The tests as they run on Linux: the suites on the offscreen platform, their variants (scales,
# faces, styles, DPIs), the program's start, and the tests on a private X server or AT-SPI bus.
# Included by tests/CMakeLists.txt.

foreach(test IN LISTS core_tests window_tests)
    add_test(NAME ${test} COMMAND ${test})
endforeach()
set_tests_properties(${window_tests} PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)

# A caption that cannot fit stops shrinking at the floor: a shrink without one never ends.
set_tests_properties(tst_formlayout PROPERTIES TIMEOUT 60)

# The program's start, run in the test's own process.
add_executable(tst_start tst_start.cpp)
target_link_libraries(tst_start PRIVATE corvessa_app Qt6::Test)
add_test(NAME tst_start COMMAND tst_start)

# The program itself, where it finds no display.
add_executable(tst_nodisplay tst_nodisplay.cpp)
target_link_libraries(tst_nodisplay PRIVATE corvessa_app Qt6::Test)
add_dependencies(tst_nodisplay corvessa)
add_test(NAME tst_nodisplay COMMAND tst_nodisplay)
# Some starts need a private X server, or Qt's own xcb plugin made to miss a library.
find_program(XVFB Xvfb)
find_program(PATCHELF patchelf)
if(CORVESSA_REQUIRE_X11_TESTS AND (NOT XVFB OR NOT PATCHELF))
    message(FATAL_ERROR "The start tests need Xvfb and patchelf")
endif()
# And a Wayland compositor of its own, for what the windows tell a Wayland desktop.
find_program(WESTON weston)
if(CORVESSA_REQUIRE_X11_TESTS AND NOT WESTON)
    message(FATAL_ERROR "The start tests need weston")
endif()
set_tests_properties(tst_nodisplay PROPERTIES ENVIRONMENT
    "CORVESSA_PROGRAM=$<TARGET_FILE:corvessa>;CORVESSA_XVFB=${XVFB};CORVESSA_PATCHELF=${PATCHELF};CORVESSA_WESTON=${WESTON}")

# Qt's classic Windows style draws a frame's caption in the colour its style option carries,
# where Fusion, the style of the other runs, takes the palette's; and it lays out a check box's
# caption and focus frame in its own way.
foreach(test tst_colours tst_formlayout)
    add_test(NAME ${test}_windows_style COMMAND ${test})
    set_tests_properties(${test}_windows_style PROPERTIES
                         ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_STYLE_OVERRIDE=windows")
endforeach()

# Long use; its memory check means nothing under the sanitizers, which keep freed memory.
set_tests_properties(tst_soak PROPERTIES LABELS soak TIMEOUT 900)

# Where no metric-compatible face is installed, the windows use the system's default face,
# wider than the designed one: every caption still shows whole.
set(default_face_only
    QT_QPA_PLATFORM=offscreen
    FONTCONFIG_FILE=${CMAKE_CURRENT_SOURCE_DIR}/fonts/default-face-only.conf
    "CORVESSA_EXPECTED_FACE=DejaVu Sans")
add_test(NAME tst_form1_default_face
         COMMAND tst_form1 designFace layout nothingIsClipped)
add_test(NAME tst_converters_default_face COMMAND tst_converters design layout)
add_test(NAME tst_about_default_face COMMAND tst_about design layout)
set_tests_properties(tst_form1_default_face tst_converters_default_face
                     tst_about_default_face PROPERTIES ENVIRONMENT "${default_face_only}")

# Where "MS Sans Serif" is a bitmap face, as on Windows, it does not scale: the windows take a
# face that does.
add_test(NAME tst_form1_bitmap_design_face
         COMMAND tst_form1 designFace layout nothingIsClipped boldCaptionsAreDrawnBold)
set_tests_properties(tst_form1_bitmap_design_face PROPERTIES ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;FONTCONFIG_FILE=${CMAKE_CURRENT_SOURCE_DIR}/fonts/bitmap-design-face.conf")

# At the scalings people use (125%, 150%) and at twice the size (a high-resolution screen) the
# layout holds in device-independent pixels, nothing is clipped, bold captions are drawn bold
# and the check box still shows its whole indicator.
foreach(scale 1.25 1.5 2)
    string(REPLACE "." "_" tag ${scale})
    add_test(NAME tst_form1_scale_${tag}
             COMMAND tst_form1 window layout nothingIsClipped boldCaptionsAreDrawnBold)
    add_test(NAME tst_converters_scale_${tag} COMMAND tst_converters design layout)
    add_test(NAME tst_about_scale_${tag} COMMAND tst_about design layout)
    set_tests_properties(tst_form1_scale_${tag} tst_converters_scale_${tag}
                         tst_about_scale_${tag} PROPERTIES
                         ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_SCALE_FACTOR=${scale}")
endforeach()

# At 96 DPI fifteen twips make a pixel, so a twip more or less in a layout table shows nowhere;
# at these logical DPIs most such changes move a control by a pixel. The layout tables are
# the designed twips, placed at the DPI in use. Without high-DPI scaling, which would turn a
# DPI above 96 into a device pixel ratio, the logical DPI is the font DPI.
foreach(dpi 93 100 117 181 248 262 280)
    add_test(NAME tst_form1_${dpi}dpi COMMAND tst_form1 layout)
    add_test(NAME tst_converters_${dpi}dpi COMMAND tst_converters layout)
    add_test(NAME tst_about_${dpi}dpi COMMAND tst_about layout)
    set_tests_properties(tst_form1_${dpi}dpi tst_converters_${dpi}dpi tst_about_${dpi}dpi
                         PROPERTIES ENVIRONMENT
                         "QT_QPA_PLATFORM=offscreen;QT_ENABLE_HIGHDPI_SCALING=0;QT_FONT_DPI=${dpi}")
endforeach()

# On a real X server another client can destroy a window under its message box.
pkg_check_modules(Xcb REQUIRED IMPORTED_TARGET xcb)
target_link_libraries(tst_closing PRIVATE PkgConfig::Xcb)
# The start test reads what the started program's windows tell the X server.
target_link_libraries(tst_nodisplay PRIVATE PkgConfig::Xcb)
target_compile_definitions(tst_closing PRIVATE CORVESSA_TEST_XCB)

# On a real X server (a private Xvfb) the window system keeps its own copies of what windows
# show, which the offscreen platform does not.
if(XVFB)
    add_test(NAME tst_closing_xcb
             COMMAND ${PROJECT_SOURCE_DIR}/scripts/lib/with-display.sh -screen 0 1024x768x24 --
                     $<TARGET_FILE:tst_closing> destroyedByAnotherClientUnderItsMessageBox
                     destroyNoticeGoesOnToQt)
    # A function that waits for what never comes fails with its name, not at CTest's limit.
    set_tests_properties(tst_closing_xcb PROPERTIES
                         ENVIRONMENT "QT_QPA_PLATFORM=xcb;QTEST_FUNCTION_TIMEOUT=20000")
    # A display of 16 bits a pixel cuts every channel: the colours still read there.
    add_test(NAME tst_colours_16bit
             COMMAND ${PROJECT_SOURCE_DIR}/scripts/lib/with-display.sh -screen 0 1024x768x16 --
                     $<TARGET_FILE:tst_colours>)
    set_tests_properties(tst_colours_16bit PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=xcb)
    add_test(NAME tst_soak_xcb
             COMMAND ${PROJECT_SOURCE_DIR}/scripts/lib/with-display.sh -screen 0 1024x768x24 --
                     $<TARGET_FILE:tst_soak>)
    set_tests_properties(tst_soak_xcb PROPERTIES
        LABELS soak TIMEOUT 1200
        ENVIRONMENT "QT_QPA_PLATFORM=xcb;CORVESSA_SOAK_ROUNDS=2000")
elseif(CORVESSA_REQUIRE_X11_TESTS)
    message(FATAL_ERROR "The X11 soak test needs Xvfb")
endif()

# A screen reader's view, over a real AT-SPI bus in a private D-Bus session, read with
# libatspi as Orca reads it.
find_program(DBUS_RUN_SESSION dbus-run-session)
execute_process(COMMAND /usr/bin/python3 -c
                        "import gi; gi.require_version('Atspi', '2.0'); from gi.repository import Atspi"
                RESULT_VARIABLE atspi_missing OUTPUT_QUIET ERROR_QUIET)
if(XVFB AND DBUS_RUN_SESSION AND atspi_missing EQUAL 0)
    add_test(NAME tst_screenreader_atspi
             COMMAND ${DBUS_RUN_SESSION} --
                     ${PROJECT_SOURCE_DIR}/scripts/lib/with-display.sh -screen 0 1024x768x24 --
                     /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/screenreader/read_result.py
                     $<TARGET_FILE:corvessa>)
    set_tests_properties(tst_screenreader_atspi PROPERTIES TIMEOUT 120)
elseif(CORVESSA_REQUIRE_X11_TESTS)
    message(FATAL_ERROR "The screen reader test needs Xvfb, dbus-run-session and libatspi's "
                        "Python binding (xvfb dbus-daemon at-spi2-core python3-gi "
                        "gir1.2-atspi-2.0)")
endif()

# What Orca itself says, driven by keys and the mouse as a user drives it (xdotool).
find_program(ORCA orca)
find_program(XDOTOOL xdotool)
if(XVFB AND DBUS_RUN_SESSION AND ORCA AND XDOTOOL AND atspi_missing EQUAL 0)
    # Orca, its D-Bus session and what it reads run in processes of their own
    # (screenreader/apart.sh): the Orca of a user's own desktop, or of another run of the suite,
    # goes on beside it. The X server starts outside them: it tells which display numbers are
    # taken by the processes that hold them.
    add_test(NAME tst_screenreader_orca
             COMMAND ${PROJECT_SOURCE_DIR}/scripts/lib/with-display.sh -screen 0 1024x768x24 --
                     ${CMAKE_CURRENT_SOURCE_DIR}/screenreader/apart.sh ${DBUS_RUN_SESSION} --
                     /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/screenreader/orca_hears.py
                     $<TARGET_FILE:corvessa>)
    set_tests_properties(tst_screenreader_orca PROPERTIES TIMEOUT 180)
elseif(CORVESSA_REQUIRE_X11_TESTS)
    message(FATAL_ERROR "The Orca test needs Orca and xdotool (orca xdotool)")
endif()

# Where the focus goes after a message, under a window manager that passes over tool windows.
find_program(OPENBOX openbox)
if(XVFB AND DBUS_RUN_SESSION AND OPENBOX AND XDOTOOL AND atspi_missing EQUAL 0)
    add_test(NAME tst_screenreader_focus
             COMMAND ${DBUS_RUN_SESSION} --
                     ${PROJECT_SOURCE_DIR}/scripts/lib/with-display.sh -screen 0 1024x768x24 --
                     /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/screenreader/focus_returns.py
                     $<TARGET_FILE:corvessa>)
    set_tests_properties(tst_screenreader_focus PROPERTIES TIMEOUT 120)
elseif(CORVESSA_REQUIRE_X11_TESTS)
    message(FATAL_ERROR "The focus test needs openbox and xdotool (openbox xdotool)")
endif()
