#include "logger_utils.h"

#include "file_utils.h"
#include "log_format.h"

#include <cstdio>

namespace scrivio {

void LoggerUtils::d(const QString &text)
{
    // The file entry is bounded and escaped the same way when it is written, off this thread.
    QByteArray line = log_format::logText(text).toUtf8();
    line.append('\n');
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    FileUtils::appendLogEntry(text);
}

void LoggerUtils::i(const QString &text)
{
    d(text);
}

} // namespace scrivio
