# SPDX-License-Identifier: Apache-2.0
# The Debian package: cpack -G DEB in the build folder (./package.sh does it
# all) makes e1logger_<version>_amd64.deb. The version is project()'s.
set(CPACK_PACKAGE_NAME e1logger)
set(CPACK_PACKAGE_VENDOR "e1logger")
set(CPACK_PACKAGE_CONTACT "${E1LOGGER_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "call logger for E1 boards with MFC-R2 signalling")
set(CPACK_PACKAGE_DESCRIPTION
    "e1logger watches the calls on E1 trunks with Brazilian MFC-R2 signalling\n"
    "through Marandu boards (simulated by its board library): line events,\n"
    "direction, calling and dialled numbers, and records each call to a WAV\n"
    "file. e1decode decodes e1-tracer captures of such trunks into calls,\n"
    "events and recordings; as the service e1logger-capture@, it logs a\n"
    "trunk's calls on a server without a window.")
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
# The window substitutes DejaVu Sans for the Verdana it was drawn with.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-dejavu-core)
# The call browser plays recordings through Qt Multimedia's GStreamer
# backend, which reads WAV files with the base and good plugins; Qt's own
# dialogs (the export's file dialog) speak Portuguese with Qt's translations.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, qt6-translations-l10n")

# The capture service's user is made at installation; see debian/.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/postinst
    ${CMAKE_CURRENT_LIST_DIR}/debian/prerm ${CMAKE_CURRENT_LIST_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
