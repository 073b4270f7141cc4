# SPDX-License-Identifier: Apache-2.0
# The Debian package: cpack -G DEB in the build folder (./package.sh does it
# all) makes e1logger_<version>_amd64.deb. The version is project()'s.
set(CPACK_PACKAGE_NAME e1logger)
set(CPACK_PACKAGE_VENDOR "e1logger")
set(CPACK_PACKAGE_CONTACT "${E1LOGGER_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "call logger for E1 boards with MFC-R2 signalling")
set(CPACK_PACKAGE_DESCRIPTION
    "e1logger is a window that watches the calls on E1 trunks with MFC-R2\n"
    "signalling, heard through Marandu boards (simulated by its board library)\n"
    "or e1-tracer captures: it logs each call's line events, direction, calling\n"
    "and dialled numbers, records answered calls to WAV files, and keeps every\n"
    "call in a store that its call browser searches and plays. e1decode decodes\n"
    "e1-tracer captures into calls, events and recordings, and as the service\n"
    "e1logger-capture@ logs a trunk on a server without a window. e1calls\n"
    "searches a call store. e1archive keeps the calls of several sites in\n"
    "PostgreSQL and serves them to a web page and to the sites that send them.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY e1logger)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${E1LOGGER_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Shared-library dependencies are computed by dpkg-shlibdeps, which finds
# the board library, private to the package, through the program's run path.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window substitutes DejaVu Sans for the Verdana it was drawn with, and
# "Leia Me" opens Leiame.txt with xdg-open, which hands it to the desktop's
# program for text files.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core, xdg-utils")
# The call browser plays recordings through Qt Multimedia's GStreamer
# backend: Ogg Opus with the base plugins, WAV and FLAC with the good ones
# (libFLAC, libopus and libogg, which write them, come through the shared-library
# dependencies); Qt's own dialogs (the export's file dialog) speak Portuguese
# with Qt's translations; the archive's page draws its charts with the
# Chart.js of libjs-chart.js, which e1archive serves from where that package
# installs it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, qt6-translations-l10n, libjs-chart.js")

# The services' users are made at installation; see debian/.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/postinst
    ${CMAKE_CURRENT_LIST_DIR}/debian/prerm ${CMAKE_CURRENT_LIST_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
