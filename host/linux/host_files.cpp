#include "host_files.h"

#include <system_error>

namespace fs = std::filesystem;

namespace {

// Within the shared data folder, the files keep their names relative to data/ in the bundle
// (data/app_assets → <shared>/app_assets) or to the bundle (scenarios → <shared>/scenarios).
std::string installedPath(const std::string &relative)
{
    const std::string dataPrefix = "data/";
    const std::string withinShared = relative.rfind(dataPrefix, 0) == 0 ? relative.substr(dataPrefix.size()) : relative;
    return std::string(SCRIVIO_SHARED_DATA_FROM_HOST) + "/" + withinShared;
}

} // namespace

fs::path HostFolder()
{
    std::error_code error;
    const fs::path program = fs::canonical("/proc/self/exe", error);
    return error ? fs::path() : program.parent_path();
}

std::string BundledOrInstalledPath(const std::string &relative)
{
    const fs::path folder = HostFolder();
    std::error_code error;
    if (folder.empty() || fs::exists(folder / relative, error))
        return relative;
    const std::string installed = installedPath(relative);
    return fs::exists(folder / installed, error) ? installed : relative;
}
