#include "host_options.h"

namespace {

constexpr const char *kHelp = "Usage: Scrivio [--help] [--version]\n"
                              "\n"
                              "Scrivio receives the text a Bluetooth LE scanning pen reads, reads it aloud, and\n"
                              "exports it as PDF, RTF or plain text.\n"
                              "\n"
                              "Options:\n"
                              "  -h, --help     Shows this help and exits.\n"
                              "  -v, --version  Shows the version and exits.\n";

} // namespace

std::optional<HostAnswer> AnswerHostOption(const std::vector<std::string> &arguments, const std::string &version)
{
    for (const std::string &argument : arguments) {
        if (argument == "--help" || argument == "-h")
            return HostAnswer{kHelp, 0};
        if (argument == "--version" || argument == "-v")
            return HostAnswer{"Scrivio " + version + "\n", 0};
    }
    return std::nullopt;
}
