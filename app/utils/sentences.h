#pragma once

#include <QString>
#include <QStringList>

namespace scrivio {

// Splits a text behind every ".", "?", "!" and their full-width forms. Every character ends
// up in exactly one sentence; white space after a delimiter begins the next one.
QStringList splitSentences(const QString &text);

} // namespace scrivio
