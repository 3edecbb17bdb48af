#pragma once

#include <optional>
#include <string>
#include <vector>

// The options the host answers itself, before a window or a display is needed: --help (-h) and
// --version (-v). Every other argument is the app's and is handed to it unread.
struct HostAnswer {
    std::string text; // for standard output
    int exitCode = 0;
};

// The answer to the first of --help, -h, --version or -v among the arguments (the program path
// not among them); none when there is none of them and the program is to start. version is the
// product version ("1.2.3+123").
std::optional<HostAnswer> AnswerHostOption(const std::vector<std::string> &arguments, const std::string &version);

// What the host says on standard error when there is no display to open its window on.
inline constexpr const char *kNoDisplayMessage =
    "no display: start Scrivio from a desktop session, or under xvfb-run\n";
