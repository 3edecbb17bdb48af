# What identifies the product: shared by the main build and the Windows host's own build.
# Included before project(), so that the version is written down here and nowhere else.
set(SCRIVIO_VERSION "1.2.3")
set(SCRIVIO_BUILD_NUMBER "123")

# Derived forms: "1.2.3+123" as the program reports it, "1.2.3.123" for project(), and
# "1,2,3,123" for the Windows version block.
set(SCRIVIO_PRODUCT_VERSION "${SCRIVIO_VERSION}+${SCRIVIO_BUILD_NUMBER}")
set(SCRIVIO_VERSION_FOUR "${SCRIVIO_VERSION}.${SCRIVIO_BUILD_NUMBER}")
string(REPLACE "." "," SCRIVIO_VERSION_COMMAS "${SCRIVIO_VERSION_FOUR}")
# Folder inside data/ that holds the assets; the host and the about screen both use it.
set(SCRIVIO_ASSETS_FOLDER "app_assets")

# The web address and copyright line shown on the about screen and in the program's version
# block: a packager sets the real ones.
set(SCRIVIO_WEBSITE_URL "https://scrivio.example.com" CACHE STRING "The maker's web site, shown on the about screen")
set(SCRIVIO_COPYRIGHT_HOLDER "Scrivio" CACHE STRING "Holder named in the copyright line")
set(SCRIVIO_COPYRIGHT_YEAR "2026" CACHE STRING "Year in the copyright line")

# How desktops know the program: the reverse-DNS id of its desktop entry, icon and AppStream
# metadata (a packager sets the maker's own), the release date of this version, the licence as
# an SPDX expression and who maintains the package.
set(SCRIVIO_APP_ID "com.example.Scrivio" CACHE STRING "Reverse-DNS id of the desktop entry, icon and metainfo")
set(SCRIVIO_RELEASE_DATE "2026-12-15")
set(SCRIVIO_LICENSE "LicenseRef-proprietary" CACHE STRING "The program's licence (SPDX), for the package metadata")
set(SCRIVIO_PACKAGE_MAINTAINER "Scrivio packagers <packages@scrivio.example.com>" CACHE STRING
  "Name and e-mail address of whoever builds the package")
