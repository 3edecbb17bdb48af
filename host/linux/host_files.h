#pragma once

#include <filesystem>
#include <string>

// Where a host finds the files it runs with. A build folder keeps them all in the bundle beside
// the host: data/app.so, data/<assets folder>, scenarios/. An installed copy keeps the host, its
// libraries and data/app.so in a private library folder, and the files that are the same on
// every architecture (the assets, the scenarios) in the shared data folder, which it finds
// relative to its own folder (SCRIVIO_SHARED_DATA_FROM_HOST, worked out by the build from the
// install folders). A file beside the host comes first.

// The folder of the running program, with symbolic links resolved (an installed copy is started
// through a link on the PATH).
std::filesystem::path HostFolder();

// `relative` (e.g. "data/app_assets") as a path relative to the host's folder: the bundle's copy
// when there is one, else the installed copy's.
std::string BundledOrInstalledPath(const std::string &relative);
