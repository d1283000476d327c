# The Debian package: the program, its desktop entry, AppStream metadata, icons, manual pages and
# changelog, installed under /usr and packed by CPack. Included by packaging/CMakeLists.txt.

# The web site and the screenshots on it, only when the project has a site.
set(CORVESSA_METAINFO_LINKS "")
if(CORVESSA_HOMEPAGE)
    string(CONCAT CORVESSA_METAINFO_LINKS
        "  <url type=\"homepage\">${CORVESSA_HOMEPAGE}</url>\n"
        "  <screenshots>\n"
        "    <screenshot type=\"default\">\n"
        "      <caption>The main window with a horsepower estimate and a weight-to-power ratio</caption>\n"
        "      <caption xml:lang=\"it\">La finestra principale con il calcolo dei cavalli e del rapporto peso/potenza</caption>\n"
        "      <image>${CORVESSA_HOMEPAGE}/docs/screenshots/form1.png</image>\n"
        "    </screenshot>\n"
        "    <screenshot>\n"
        "      <caption>The CV to kW converter</caption>\n"
        "      <caption xml:lang=\"it\">Il convertitore da CV a kW</caption>\n"
        "      <image>${CORVESSA_HOMEPAGE}/docs/screenshots/form2.png</image>\n"
        "    </screenshot>\n"
        "  </screenshots>\n")
endif()
configure_file(${CORVESSA_APP_ID}.metainfo.xml.in ${CORVESSA_APP_ID}.metainfo.xml @ONLY)

install(TARGETS corvessa RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CORVESSA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${CORVESSA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 32 48)
    install(FILES ${icon_dir}/${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${CORVESSA_APP_ID}.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/src/resources/tractor.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${CORVESSA_APP_ID}.svg)

# Manual pages, in English and Italian, compressed as Debian wants them, reproducibly.
set(man_pages man/corvessa.1 man/it/corvessa.1)
set(man_outputs "")
foreach(page IN LISTS man_pages)
    set(output ${CMAKE_CURRENT_BINARY_DIR}/${page}.gz)
    get_filename_component(folder ${output} DIRECTORY)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND gzip -9n -c ${CMAKE_CURRENT_SOURCE_DIR}/${page} > ${output}
        DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${page})
    list(APPEND man_outputs ${output})
endforeach()
add_custom_target(corvessa_man_pages ALL DEPENDS ${man_outputs})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/man/corvessa.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/man/it/corvessa.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/it/man1)

# The package is native: its changelog is changelog.gz, signed by the maintainer given at
# configure time, or by the project's name alone.
if(CORVESSA_MAINTAINER)
    set(maintainer "${CORVESSA_MAINTAINER}")
else()
    set(maintainer "Corvessa")
endif()
configure_file(changelog.in changelog @ONLY)
set(changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${changelog}
    COMMAND gzip -9n -c ${CMAKE_CURRENT_BINARY_DIR}/changelog > ${changelog}
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog)
add_custom_target(corvessa_changelog ALL DEPENDS ${changelog})
install(FILES copyright ${changelog} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/corvessa)
install(FILES lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME corvessa)

# The package's binary keeps no build notes or compiler comments.
option(CORVESSA_STRIP_INSTALLED "Strip the installed program completely" OFF)
if(CORVESSA_STRIP_INSTALLED)
    install(CODE "execute_process(COMMAND ${CMAKE_STRIP} --strip-unneeded
        --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/corvessa\"
        COMMAND_ERROR_IS_FATAL ANY)")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvessa)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Morvakel)
set(CPACK_PACKAGE_CONTACT "${maintainer}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "calculator for farm tractors")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Corvessa estimates a tractor engine's power in CV (metric horsepower) from
its displacement and its engine speed at maximum power, raised for four
valves per cylinder and for turbocharging, and computes the tractor's
weight-to-power ratio in kilograms per CV. Two small windows convert power
between CV and kW.
.
Its user interface is in Italian.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
if(CORVESSA_HOMEPAGE)
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${CORVESSA_HOMEPAGE})
endif()
# What the program cannot start without: the libraries it links (the X11 platform plugin comes with
# Qt's GUI library).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What it is meant to run with: the face with the designed metrics (without it captions are drawn
# a little smaller in the desktop's face), Qt's own texts in Italian, and Wayland, which Debian 12's
# desktops run.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2 | fonts-liberation, qt6-translations-l10n, qt6-wayland")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)
