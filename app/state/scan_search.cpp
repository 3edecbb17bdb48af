/*
 * Splits a query into terms, writes a term as an FTS5 string or a LIKE pattern, and finds the
 * terms in a text for highlighting. Folding can change the length of a text, so matches() searches
 * a folded copy that remembers where each code unit came from, maps what it finds back to the
 * original text, and then sorts and joins the places.
 */
#include "scan_search.h"

#include <QChar>
#include <QRegularExpression>

#include <algorithm>

namespace scrivio::scan_search {

namespace {

bool isMark(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

// One character folded: its decomposition without marks, case-folded.
QString foldedChar(char32_t c)
{
    // Decomposition comes first, so that an accent becomes a mark of its own and can be dropped:
    // "É" becomes "E" and an accent, then "E", then "e". A mark standing alone folds to nothing.
    const QString decomposed = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_D);
    QString kept;
    for (char32_t part : decomposed.toUcs4()) {
        if (!isMark(part))
            kept.append(QString::fromUcs4(&part, 1));
    }
    return kept.toCaseFolded();
}

// Text folded, with for each of its code units the start and end, in text, of the character it
// came from.
struct FoldedText {
    // The three run in step: starts and ends hold one entry for each code unit of text.
    QString text;
    QList<int> starts;
    QList<int> ends;
};

FoldedText foldWithPlaces(const QString &text)
{
    FoldedText result;
    result.text.reserve(text.size());
    for (int i = 0; i < text.size();) {
        const int start = i;
        char32_t c = text.at(i).unicode();
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            i += 2;
        } else {
            ++i;
        }
        const QString part = foldedChar(c);
        // One character can fold to several units, as a Hangul syllable does to its letters. Each
        // gets the whole character's span, so a match ending inside it still highlights all of it.
        for (qsizetype k = 0; k < part.size(); ++k) {
            result.starts.append(start);
            result.ends.append(i);
        }
        result.text.append(part);
    }
    return result;
}

// Combining marks after a character belong to it: a highlight takes them in.
int pastMarks(const QString &text, int end)
{
    while (end < text.size()) {
        char32_t c = text.at(end).unicode();
        int width = 1;
        if (text.at(end).isHighSurrogate() && end + 1 < text.size()) {
            c = QChar::surrogateToUcs4(text.at(end), text.at(end + 1));
            width = 2;
        }
        if (!isMark(c))
            break;
        end += width;
    }
    return end;
}

bool isCjk(QChar c)
{
    // These scripts count as one group, so "食べる" stays one term although it mixes kanji and
    // hiragana.
    switch (c.script()) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Hangul:
        return true;
    default:
        return false;
    }
}

} // namespace

QStringList terms(const QString &query)
{
    QStringList result;
    QStringList words;
    qsizetype wordStart = -1;
    // The extra turn at i == size counts as a space and closes a word that runs to the end of the
    // query.
    for (qsizetype i = 0; i <= query.size(); ++i) {
        const bool space = i == query.size() || query.at(i).isSpace();
        if (space && wordStart >= 0) {
            words.append(query.mid(wordStart, i - wordStart));
            wordStart = -1;
        } else if (!space && wordStart < 0) {
            wordStart = i;
        }
    }
    for (const QString &word : words) {
        // Where CJK meets other letters a new term starts: "Tokyo東京" is "Tokyo" and "東京".
        int start = 0;
        for (int i = 1; i <= word.size(); ++i) {
            // The low surrogate test keeps a cut from falling inside a surrogate pair.
            if (i == word.size() || (!word.at(i).isLowSurrogate() && isCjk(word.at(i)) != isCjk(word.at(i - 1)))) {
                const QString term = word.mid(start, i - start);
                if (!result.contains(term))
                    result.append(term);
                start = i;
            }
        }
    }
    return result;
}

QString ftsString(const QString &term)
{
    QString quoted = term;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString likeAnywhere(const QString &term)
{
    QString escaped;
    // "50%" becomes "%50\%%": only the outer signs are wildcards. The backslash is escaped too,
    // being the escape character itself.
    for (QChar c : term) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            escaped.append(QLatin1Char('\\'));
        escaped.append(c);
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

qsizetype characters(const QString &term)
{
    // A surrogate pair counts as one character here, where size() would count two.
    return term.toUcs4().size();
}

QString folded(const QString &text)
{
    return foldWithPlaces(text).text;
}

QList<std::pair<int, int>> matches(const QString &text, const QStringList &terms)
{
    QList<std::pair<int, int>> found;
    if (terms.isEmpty())
        return found;
    const FoldedText haystack = foldWithPlaces(text);
    const auto find = [&](const QString &needle) {
        bool any = false;
        // A term made only of marks folds to an empty needle, which would match without ever
        // moving on. Otherwise the search resumes after each match, so "aa" is found once in
        // "aaa".
        for (qsizetype at = haystack.text.indexOf(needle); !needle.isEmpty() && at >= 0;
             at = haystack.text.indexOf(needle, at + needle.size())) {
            const int start = haystack.starts.at(at);
            const int end = pastMarks(text, haystack.ends.at(at + needle.size() - 1));
            found.append({start, end - start});
            any = true;
        }
        return any;
    };
    for (const QString &term : terms) {
        const QString needle = folded(term);
        // The words index finds "-cafe" by its word: when the term itself is not in the text,
        // its words are highlighted.
        if (find(needle))
            continue;
        static const QRegularExpression nonWord(QStringLiteral("[^\\p{L}\\p{N}]+"));
        for (const QString &word : needle.split(nonWord, Qt::SkipEmptyParts))
            find(word);
    }
    // Joining compares each place with the last one only, which needs them in order of their
    // start.
    std::sort(found.begin(), found.end());
    QList<std::pair<int, int>> joined;
    for (const auto &[start, length] : found) {
        // Places that merely touch are joined too: (0, 3) and (3, 2) become (0, 5). The maximum
        // keeps a place inside a longer one from shortening it: (0, 5) and (1, 2) stay (0, 5).
        if (!joined.isEmpty() && start <= joined.last().first + joined.last().second) {
            auto &last = joined.last();
            last.second = std::max(last.first + last.second, start + length) - last.first;
        } else {
            joined.append({start, length});
        }
    }
    return joined;
}

} // namespace scrivio::scan_search
