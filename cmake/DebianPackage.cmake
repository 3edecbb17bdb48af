# The Debian package (scripts/package.sh): cpack --config build/CPackConfig.cmake -G DEB.
# The libraries the programs link come from dpkg-shlibdeps; what they load at run time is
# listed by hand: Qt's SVG plug-ins, the speech service (and eSpeak NG's voices), the interface
# fonts (Latin and CJK), xdg-open for the exports; recommended: BlueZ for the pen, libxdo to type
# into other programs, Qt's own translations and its Wayland platform.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "scrivio")
set(CPACK_PACKAGE_VERSION "${SCRIVIO_PRODUCT_VERSION}")
set(CPACK_PACKAGE_VENDOR "${SCRIVIO_COPYRIGHT_HOLDER}")
set(CPACK_PACKAGE_CONTACT "${SCRIVIO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop companion for Bluetooth LE scanning pens")
set(CPACK_PACKAGE_DESCRIPTION "Scrivio connects to a Bluetooth LE scanning pen, which recognises
printed text itself, and adds every scanned piece of text to an editable text
area. From there the text can be read aloud with the system's voices, copied,
typed into other programs, or exported as PDF, RTF or TXT. It tells the pen
which language to recognise and speaks six interface languages.
.
scrivio-sim runs it with a simulated pen, to try it without one.")
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${SCRIVIO_WEBSITE_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The private libraries are found beside the programs, not as packages.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${CMAKE_BINARY_DIR}/bundle")
# Qt's SQLite driver is loaded at run time for the scan library, so dpkg-shlibdeps cannot see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libqt6svg6, libqt6sql6-sqlite, speech-dispatcher, fonts-dejavu-core, fonts-droid-fallback, xdg-utils")
# The word look-up asks a DICT server: dictd on this machine with WordNet and GCIDE.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "speech-dispatcher-espeak-ng, bluez, libxdo3, qt6-translations-l10n, qt6-wayland, dictd, dict-wn, dict-gcide")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
