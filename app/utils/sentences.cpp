#include "sentences.h"

namespace scrivio {

QStringList splitSentences(const QString &text)
{
    static const QString delimiters = QStringLiteral(".?!\u3002\uFF1F\uFF01");
    QStringList sentences;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (delimiters.contains(text.at(i))) {
            sentences.append(text.mid(start, i + 1 - start));
            start = i + 1;
        }
    }
    if (start < text.size())
        sentences.append(text.mid(start));
    return sentences;
}

} // namespace scrivio
