#include "logger_utils.h"

#include "file_utils.h"
#include "log_format.h"
#include "text_fingerprint.h"

#include <cstdio>

namespace scrivio {

namespace {

void printLine(const QString &bounded)
{
    QByteArray line = log_format::escapedText(bounded).toUtf8();
    line.append('\n');
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
}

} // namespace

void LoggerUtils::d(const QString &text)
{
    // The file entry is bounded and escaped the same way when it is written, off this thread.
    printLine(log_format::boundedText(text));
    FileUtils::appendLogEntry(text);
}

void LoggerUtils::d(const TextFingerprint &text)
{
    const QString bounded = text.boundedText();
    printLine(bounded);
    FileUtils::appendBoundedLogEntry(bounded);
}

void LoggerUtils::i(const QString &text)
{
    d(text);
}

} // namespace scrivio
