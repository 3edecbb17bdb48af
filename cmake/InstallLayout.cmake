# Where an installed copy keeps its files (GNU install folders; with the prefix /usr on Debian
# the library folder is lib/<triplet>):
#   SCRIVIO_INSTALL_LIBDIR   the host programs, the engine, the plug-ins and data/app.so, side by
#                            side as in the build's bundle folder (private: nothing else links them)
#   SCRIVIO_INSTALL_DATADIR  what is the same on every architecture: the assets, the scenarios
# The hosts find the data folder relative to their own folder, so the installed tree works
# wherever it is unpacked.
include(GNUInstallDirs)
set(SCRIVIO_INSTALL_LIBDIR "${CMAKE_INSTALL_LIBDIR}/scrivio")
set(SCRIVIO_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/scrivio")
file(RELATIVE_PATH SCRIVIO_SHARED_DATA_FROM_HOST "/${SCRIVIO_INSTALL_LIBDIR}" "/${SCRIVIO_INSTALL_DATADIR}")
