# SPDX-License-Identifier: GPL-3.0-or-later
# Where everything goes, by the freedesktop and Debian conventions (GNUInstallDirs), and the Debian package.
include(GNUInstallDirs)

install(TARGETS corvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The program's body, which the executable loads (src/CMakeLists.txt): private to it, so under lib/corvane/.
install(TARGETS corvane_program LIBRARY DESTINATION lib/corvane NAMELINK_SKIP)

# The .desktop file and the metainfo as installed: data/'s, with their generic name and summary in each language of
# the catalogs (translations/), so that the menu and the software centre show them in the user's language.
file(GLOB CORVANE_CATALOGS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/translations/corvane_*.ts)
set(CORVANE_LOCALIZED_DATA "")
foreach(name org.corvane.Corvane.desktop org.corvane.Corvane.metainfo.xml)
    add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/data/${name}
                       COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/data/${name}
                               -DOUTPUT=${PROJECT_BINARY_DIR}/data/${name} -DCATALOG_DIR=${PROJECT_SOURCE_DIR}/translations
                               -P ${PROJECT_SOURCE_DIR}/cmake/LocalizeDesktopFiles.cmake
                       DEPENDS ${PROJECT_SOURCE_DIR}/data/${name} ${CORVANE_CATALOGS}
                               ${PROJECT_SOURCE_DIR}/cmake/LocalizeDesktopFiles.cmake
                       VERBATIM)
    list(APPEND CORVANE_LOCALIZED_DATA ${PROJECT_BINARY_DIR}/data/${name})
endforeach()
add_custom_target(corvane_localized_data ALL DEPENDS ${CORVANE_LOCALIZED_DATA})
install(FILES ${PROJECT_BINARY_DIR}/data/org.corvane.Corvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/icons/org.corvane.Corvane.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/data/icons/org.corvane.Corvane-symbolic.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/symbolic/apps)
install(FILES ${PROJECT_BINARY_DIR}/data/org.corvane.Corvane.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual page and the changelog go compressed, as man and Debian expect (-n: no name or time inside, so the
# same sources give the same files).
set(CORVANE_MANPAGE ${PROJECT_BINARY_DIR}/corvane.1.gz)
set(CORVANE_CHANGELOG ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${CORVANE_MANPAGE}
                   COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/data/man/corvane.1 > ${CORVANE_MANPAGE}
                   DEPENDS ${PROJECT_SOURCE_DIR}/data/man/corvane.1 VERBATIM)
add_custom_command(OUTPUT ${CORVANE_CHANGELOG}
                   COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/data/debian/changelog > ${CORVANE_CHANGELOG}
                   DEPENDS ${PROJECT_SOURCE_DIR}/data/debian/changelog VERBATIM)
add_custom_target(corvane_docs ALL DEPENDS ${CORVANE_MANPAGE} ${CORVANE_CHANGELOG})
install(FILES ${CORVANE_MANPAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# (Debian names the folder after the package, which is lower-case.)
install(FILES ${PROJECT_SOURCE_DIR}/data/debian/copyright ${CORVANE_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/corvane)

# The Debian package (scripts/package).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Corvane developers <developers@corvane.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://corvane.org/)
# Libraries from the binary (dpkg-shlibdeps). Qt's X11 platform plugin comes with libqt6gui6, which that brings;
# Wayland's is recommended below, without it a Wayland session lacking XWayland aborts at start.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A CJK font, without which Japanese, Chinese and Korean text shows as boxes. The GNOME Shell extension that lets
# GNOME show the item is only suggested: it depends on GNOME Shell, which apt would otherwise install by default
# on every other desktop too.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gnome-shell-extension-appindicator")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "how busy the computer is, at a glance on the panel")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Corvane puts one item on the desktop's panel that shows, on one line, the
memory in use and installed, the CPU load, the GPU load and a word for the
thermal state. A click opens five-minute charts, a GPU table, a per-core CPU
grid and a memory table. It samples every 0.7 s at a tiny cost and works on
GNOME (with the AppIndicator extension), KDE Plasma, Xfce, MATE and waybar.")
include(CPack)
