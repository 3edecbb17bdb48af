#pragma once

// A saved session of a given size for the benchmarks that start the home screen with text.
#include "state/scanned_text_document.h"
#include "state/session_file.h"
#include "state/session_raw_text.h"
#include "text_scale_bench.h"

#include <QCoreApplication>
#include <QTextDocument>

#include <cstdio>

#include <sys/wait.h>
#include <unistd.h>

namespace scrivio::bench {

// Writes the saved session of the given number of characters (bench::sampleText) at path in a
// child process, so that building the text does not count in this process's peak memory: in the
// form the program saves a session in, as a run that had the text would have left it.
inline bool writeSavedSession(const QString &path, qsizetype characters, int argc, char **argv)
{
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        QCoreApplication app(argc, argv);
        QTextDocument document;
        scanned_text::load(&document, sampleText(characters));
        const auto result = session_file::saveWhole(path, session_raw_text::loadedRawText(&document), 1);
        if (!result.saved)
            std::fprintf(stderr, "cannot write the session: %s\n", qPrintable(result.error));
        _exit(result.saved ? 0 : 1);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace scrivio::bench
