# What identifies the product: shared by the main build and the Windows host's own build.
set(SCRIVIO_PRODUCT_VERSION "1.2.3+123")
# The same version as four numbers, for the Windows version block.
set(SCRIVIO_VERSION_COMMAS "1,2,3,123")
# Folder inside data/ that holds the assets; the host and the about screen both use it.
set(SCRIVIO_ASSETS_FOLDER "app_assets")

# The web address and copyright line shown on the about screen and in the program's version
# block: a packager sets the real ones.
set(SCRIVIO_WEBSITE_URL "https://scrivio.example.com" CACHE STRING "The maker's web site, shown on the about screen")
set(SCRIVIO_COPYRIGHT_HOLDER "Scrivio" CACHE STRING "Holder named in the copyright line")
set(SCRIVIO_COPYRIGHT_YEAR "2026" CACHE STRING "Year in the copyright line")
