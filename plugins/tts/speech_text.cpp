/*
 * Converts text and values between the forms the program holds and those the speech engines take
 * and give. Text is cut into sentences as offset ranges, then into pieces whose start offsets go
 * into the names of SSML marks. parseSpokenMark turns such a name back into a sentence index and
 * an offset, which mean something only against the same text and sentence list. In the other
 * direction, a voice reply is parsed into voices, whose language and variant are what the language
 * id functions take.
 */
#include "speech_text.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace scrivio::tts {

namespace {

// A "\r\n" counts as two line ends; the second finds no open sentence and adds nothing.
bool isLineEnd(QChar c)
{
    switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case u'\v':
    case u'\f':
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

// Kept apart from the ASCII marks because these end a sentence even when text follows directly.
bool isFullWidthTerminator(QChar c)
{
    return c == u'。' || c == u'？' || c == u'！';
}

bool isTerminator(QChar c)
{
    return c == u'.' || c == u'?' || c == u'!' || isFullWidthTerminator(c);
}

// Scripts whose words are not separated by spaces.
bool isWrittenWithoutSpaces(char32_t c)
{
    switch (QChar::script(c)) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Bopomofo:
    case QChar::Script_Thai:
    case QChar::Script_Lao:
    case QChar::Script_Khmer:
    case QChar::Script_Myanmar:
    case QChar::Script_Tibetan:
        return true;
    default:
        return false;
    }
}

bool isCloser(QChar c)
{
    // Straight quotes look the same opening and closing, so one directly after a terminator counts
    // as closing.
    static const QString closers = u"\"')]}”’»」』）】》〉"_s;
    return closers.contains(c);
}

int clampScale(double value)
{
    return std::clamp(static_cast<int>(std::lround(value)), -100, 100);
}

// True for empty text, so callers check the size as well. The limit to ASCII keeps out letters
// such as "é", which isLetter accepts.
bool isAlpha(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter() && c.unicode() < 128; });
}

bool isDigits(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit() && c.unicode() < 128; });
}

// Two letters ("US") or three digits ("419"), in upper or lower case.
bool isRegion(const QString &subtag)
{
    return (subtag.size() == 2 && isAlpha(subtag)) || (subtag.size() == 3 && isDigits(subtag));
}

} // namespace

QList<Sentence> splitSentences(const QString &text)
{
    QList<Sentence> sentences;
    const int size = int(text.size());
    int start = -1; // first character of the sentence being read
    int end = -1;   // just after its last non-blank character so far
    // Does nothing when no sentence is open, so blank lines leave no empty ranges. It does not
    // reset end, which has a meaning only while start is set.
    const auto close = [&] {
        if (start >= 0)
            sentences.append({start, end});
        start = -1;
    };
    int i = 0;
    while (i < size) {
        const QChar c = text.at(i);
        if (isLineEnd(c)) {
            close();
            ++i;
            continue;
        }
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // A terminator can open a sentence too: a lone "..." becomes one of its own.
        if (start < 0)
            start = i;
        // Blanks never move end, so those before a line end stay outside the range.
        if (!isTerminator(c)) {
            end = ++i;
            continue;
        }
        // The whole run ends one sentence, as in "?!", and one full-width mark in it is enough to
        // close without a blank. The call stands left of || because it advances i; the other way
        // round, the loop would hang once fullWidth is true.
        bool fullWidth = false;
        while (i < size && isTerminator(text.at(i)))
            fullWidth = isFullWidthTerminator(text.at(i++)) || fullWidth;
        while (i < size && isCloser(text.at(i)))
            ++i;
        end = i;
        // Otherwise the sentence stays open and reading goes on. "3.14 is pi. Yes" gives [0, 11)
        // and [12, 15): the first dot is followed by "1", the second by a blank.
        if (fullWidth || i == size || text.at(i).isSpace())
            close();
    }
    // Text that stops without a terminator still ends its last sentence here.
    close();
    return sentences;
}

QString escapeXml(const QString &text)
{
    QString escaped;
    // An eighth more than the text leaves room for some entities without growing the string again.
    escaped.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            escaped += u"&amp;"_s;
            break;
        case u'<':
            escaped += u"&lt;"_s;
            break;
        case u'>':
            escaped += u"&gt;"_s;
            break;
        default:
            // Each such character is replaced by a blank, not dropped, so the words on either side
            // do not run together.
            if ((c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c.unicode() >= 0xFFFE)
                escaped += u' ';
            else
                escaped += c;
        }
    }
    return escaped;
}

// Counts code points, not UTF-16 units. The count starts at 0, so a non-blank start below limit
// yields at least one character, and the loop in spokenPieces moves on.
int spokenPieceEnd(const QString &text, int start, int limit)
{
    int i = start;
    int characters = 0;
    char32_t previous = 0;
    while (i < limit && !text.at(i).isSpace()) {
        // A pair counts as one character and is not split between pieces; a lone surrogate is
        // taken as it is.
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < limit && text.at(i + 1).isLowSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : text.at(i).unicode();
        // A Latin word has no length limit, but a piece that is long enough ends where either
        // neighbour is in a script without spaces. "ABCDEFG中文" gives "ABCDEFG" and "中文"; "中文中文abc"
        // is cut before the "a".
        if (characters >= kCharactersPerPiece && (isWrittenWithoutSpaces(c) || isWrittenWithoutSpaces(previous)))
            break;
        previous = c;
        ++characters;
        i += pair ? 2 : 1;
    }
    return i;
}

QList<TextRange> spokenPieces(const QString &text, const Sentence &sentence)
{
    QList<TextRange> pieces;
    int i = sentence.start;
    while (i < sentence.end) {
        if (text.at(i).isSpace()) {
            ++i;
            continue;
        }
        const int end = spokenPieceEnd(text, i, sentence.end);
        pieces.append({i, end});
        i = end;
    }
    return pieces;
}

QString sentencesToSsml(const QString &text, const QList<Sentence> &sentences, int first)
{
    QString ssml = u"<speak>"_s;
    for (int index = std::max(first, 0); index < sentences.size(); ++index) {
        const Sentence &sentence = sentences.at(index);
        if (index > first)
            ssml += u' ';
        // Each sentence in <s>: eSpeak NG drops a mark that follows a sentence end in open text.
        ssml += u"<s><mark name=\""_s + QString::number(index) + u"\"/>"_s;
        // Trails one piece behind the marks, so the blanks between pieces are written out too.
        // Sentence 3 reading "Hi all." from offset 10 becomes mark 3, "Hi ", mark 3.13, "all.".
        // The text is escaped after it is cut, which keeps the offsets those of the unescaped
        // text.
        int from = sentence.start;
        for (const TextRange &piece : spokenPieces(text, sentence)) {
            if (piece.start == sentence.start)
                continue; // the sentence's own mark stands before it
            ssml += escapeXml(text.mid(from, piece.start - from));
            ssml += u"<mark name=\""_s + QString::number(index) + u'.' + QString::number(piece.start) + u"\"/>"_s;
            from = piece.start;
        }
        // The last piece, or the whole sentence when it has only one.
        ssml += escapeXml(text.mid(from, sentence.end - from));
        ssml += u"</s>"_s;
    }
    ssml += u"</speak>"_s;
    return ssml;
}

SpokenMark parseSpokenMark(const QString &mark)
{
    const qsizetype dot = mark.indexOf(u'.');
    // toInt also takes a sign, so the first character must be a digit: "+3" gives -1. ok is tested
    // before front(), which must not be called on an empty view.
    const auto number = [](QStringView digits) {
        bool ok = false;
        const int value = digits.toInt(&ok);
        return ok && value >= 0 && digits.front().isDigit() ? value : -1;
    };
    if (dot < 0)
        return {number(mark), -1};
    // "3.17" gives 3 and 17. A missing half, as in ".17" or "3.", gives -1 for that half, and then
    // the whole name is refused.
    const int sentence = dot > 0 ? number(QStringView(mark).left(dot)) : -1;
    const int pieceStart = dot + 1 < mark.size() ? number(QStringView(mark).mid(dot + 1)) : -1;
    if (sentence < 0 || pieceStart < 0)
        return {};
    return {sentence, pieceStart};
}

QString escapeForSapi(const QString &text)
{
    QString escaped = text;
    // "&" goes first: after "<" it would escape the ampersand of the new entity again.
    escaped.replace(u'&', u"&amp;"_s);
    escaped.replace(u'<', u"&lt;"_s);
    return escaped;
}

int offsetBeforeSapiEscape(const QString &text, int escapedOffset)
{
    // Counts how long the escaped text is up to i, so the lengths 5 and 4 below must match what
    // escapeForSapi writes. For "a&b", escaped offset 6 gives 2, the "b"; offset 3, inside the
    // entity, moves on to 2 as well. Offsets past the end give the text's size.
    int escaped = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (escaped >= escapedOffset)
            return i;
        const QChar c = text.at(i);
        escaped += c == u'&' ? 5 : c == u'<' ? 4 : 1;
    }
    return int(text.size());
}

namespace {

// A language tag from speech-dispatcher's words, and whether its region was guessed.
struct SpeechdTag {
    QStringList subtags;
    // Set when neither the language nor the variant names a region, even if no likely one is found
    // afterwards.
    bool regionGuessed = false;
};

// eSpeak NG names some languages by ISO 639-3 codes where language ids have a two-letter code and
// a region: its Mandarin "cmn" speaks the mainland's Chinese, its Cantonese "yue" Hong Kong's.
// Its bare "pt" is the voice of Portugal (Brazil's is "pt-BR"), not of Portuguese's likely region.
struct SpeechdLanguage {
    // Compared with a subtag already in lower case, so it has to be lower case here.
    QLatin1StringView code;
    QLatin1StringView language;
    // Used only when the voice itself names no region.
    QLatin1StringView region;
};
constexpr SpeechdLanguage kSpeechdLanguages[] = {
    {"cmn"_L1, "zh"_L1, "CN"_L1},
    {"yue"_L1, "zh"_L1, "HK"_L1},
    {"pt"_L1, "pt"_L1, "PT"_L1},
};

// Where a region goes: after the language and a script, before anything else.
qsizetype regionIndex(const QStringList &subtags)
{
    // "zh-Hans" gives 2, "zh" gives 1.
    return subtags.size() > 1 && subtags.at(1).size() == 4 && isAlpha(subtags.at(1)) ? 2 : 1;
}

// The region a language is most likely spoken in (CLDR's likely subtags, as Qt has them): "DE" for
// "de", "JP" for "ja"; empty for a language Qt does not know.
QString likelyRegion(const QStringList &subtags)
{
    const qsizetype scriptEnd = regionIndex(subtags);
    const QLocale locale(subtags.mid(0, scriptEnd).join(u'-'));
    // QLocale falls back to the C locale for a name it does not know, so the result counts only if
    // it still has the language asked for.
    if (locale.language() != QLocale::codeToLanguage(subtags.first()) || locale.language() == QLocale::C)
        return {};
    const QString region = QLocale::territoryToCode(locale.territory());
    return isRegion(region) ? region : QString();
}

// Brings the parts to their usual case, then looks for a region in the language, the variant, the
// table and the likely subtags, in that order. "en" with "us" gives "en-US"; "en-GB-SCOTLAND"
// gives "en-GB-scotland".
SpeechdTag parseSpeechdLanguage(const QString &language, const QString &variant)
{
    QString normalized = language.trimmed();
    normalized.replace(u'_', u'-');
    SpeechdTag tag{normalized.split(u'-', Qt::SkipEmptyParts)};
    QStringList &subtags = tag.subtags;
    if (subtags.isEmpty())
        return tag;

    subtags[0] = subtags[0].toLower();
    bool hasRegion = false;
    bool privateUse = false;
    for (qsizetype i = 1; i < subtags.size(); ++i) {
        QString &subtag = subtags[i];
        // Everything after an "x" is private use, so the "us" in "en-x-us" is no region.
        privateUse = privateUse || subtag.compare(u"x"_s, Qt::CaseInsensitive) == 0;
        if (!privateUse && !hasRegion && isRegion(subtag)) {
            subtag = subtag.toUpper();
            hasRegion = true;
        } else if (!privateUse && !hasRegion && i == 1 && subtag.size() == 4 && isAlpha(subtag)) {
            subtag = subtag.left(1).toUpper() + subtag.mid(1).toLower(); // a script: "Latn"
        } else {
            subtag = subtag.toLower();
        }
    }
    QString region = variant.trimmed().toUpper();
    // A variant such as "Adam" or "none" is not shaped like a region and is dropped. When the
    // language has its own region, the variant is not used at all.
    if (!hasRegion && !isRegion(region)) {
        region.clear();
        tag.regionGuessed = true;
    }
    const auto known = std::find_if(std::begin(kSpeechdLanguages), std::end(kSpeechdLanguages),
                                    [&](const SpeechdLanguage &entry) { return entry.code == subtags.first(); });
    // Comes before likelyRegion so that the table's region wins. The code is replaced even when a
    // region is known: "cmn-TW" becomes "zh-TW".
    if (known != std::end(kSpeechdLanguages)) {
        subtags[0] = known->language;
        if (region.isEmpty())
            region = known->region;
    }
    if (!hasRegion && region.isEmpty())
        region = likelyRegion(subtags);
    // The script stays in front: "zh-Hans" becomes "zh-Hans-CN".
    if (!hasRegion && !region.isEmpty())
        subtags.insert(regionIndex(subtags), region);
    return tag;
}

} // namespace

QString languageIdFromSpeechd(const QString &language, const QString &variant)
{
    return parseSpeechdLanguage(language, variant).subtags.join(u'-');
}

QStringList languageIdsOfSpeechdVoice(const QString &language, const QString &variant)
{
    // regionGuessed tells "cmn" from "cmn-CN": both give the id "zh-CN", but only the first leaves
    // the region open.
    const SpeechdTag tag = parseSpeechdLanguage(language, variant);
    const QString id = tag.subtags.join(u'-');
    if (id.isEmpty())
        return {};
    // eSpeak NG has no voice of Taiwan's Mandarin ("espeak-ng --voices" lists "cmn", its Pinyin
    // variant, Cantonese "yue" and Hakka "hak"). Its Mandarin voice reads traditional characters
    // as it reads simplified ones, so a Mandarin voice of no particular region serves Taiwan too.
    if (tag.regionGuessed && id == u"zh-CN"_s)
        return {id, u"zh-TW"_s};
    return {id};
}

QString languageIdFromLocale(const QLocale &locale)
{
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
        return {};
    QString id = locale.name();
    id.replace(u'_', u'-');
    return id;
}

int speechdRate(double rate)
{
    // 0.75 gives 50, and 0.25 gives -50.
    return clampScale((rate - 0.5) * 200.0);
}

int speechdPitch(double pitch)
{
    // The range below 1.0 is half as wide as the one above, so it is stretched twice as much: 0.5
    // gives -100, 0.75 gives -50 and 2.0 gives 100.
    return clampScale(pitch >= 1.0 ? (pitch - 1.0) * 100.0 : (pitch - 1.0) * 200.0);
}

int speechdVolume(double volume)
{
    return clampScale(volume * 200.0 - 100.0);
}

namespace {

// Valid only as long as the reply's bytes; a field missing from the line is an empty view.
struct VoiceLine {
    QByteArrayView name;
    QByteArrayView language;
    QByteArrayView variant;
};

// Calls visit with each voice of a "LIST SYNTHESIS_VOICES" reply, as views into the reply.
template<class Visit>
void forEachVoiceLine(QByteArrayView reply, Visit visit)
{
    qsizetype from = 0;
    while (from < reply.size()) {
        qsizetype to = reply.indexOf('\n', from);
        if (to < 0)
            to = reply.size();
        QByteArrayView line = reply.sliced(from, to - from);
        from = to + 1;
        // A "\r" left on would become part of the last field and spoil the comparisons of the
        // variant.
        if (line.endsWith('\r'))
            line.chop(1);
        // "249-" starts a line of data; "249 OK ..." ends the reply.
        if (line.size() < 5 || line.at(3) != '-')
            continue;
        line = line.sliced(4);
        std::array<QByteArrayView, 3> fields;
        // Once the tabs run out, line is empty and so are the remaining fields. Text after a third
        // tab is ignored.
        for (QByteArrayView &field : fields) {
            const qsizetype tab = line.indexOf('\t');
            field = tab < 0 ? line : line.first(tab);
            line = tab < 0 ? QByteArrayView() : line.sliced(tab + 1);
        }
        if (!fields[0].isEmpty())
            visit(VoiceLine{fields[0], fields[1], fields[2]});
    }
}

bool isNone(QByteArrayView variant)
{
    return variant.isEmpty() || QLatin1String(variant).compare(QLatin1String("none"), Qt::CaseInsensitive) == 0;
}

} // namespace

QList<SpeechdVoice> parseSynthesisVoices(QByteArrayView reply, const QString &module)
{
    // Looked at as bytes first: only the voices kept become strings.
    QSet<QByteArrayView> plainNames;
    // A pass of its own, because a voice may be listed before the one it is built from.
    forEachVoiceLine(reply, [&](const VoiceLine &voice) {
        if (isNone(voice.variant))
            plainNames.insert(voice.name);
    });
    QList<SpeechdVoice> voices;
    forEachVoiceLine(reply, [&](const VoiceLine &voice) {
        // Where the "+" would stand: for "English+Adam" and "Adam", 12 - 4 - 1 = 7. It is negative
        // when the variant is as long as the name, so it is checked before at() is called.
        const qsizetype base = voice.name.size() - voice.variant.size() - 1;
        const bool derived = !isNone(voice.variant) && base >= 0 && voice.name.endsWith(voice.variant)
            && voice.name.at(base) == '+' && plainNames.contains(voice.name.first(base));
        // A name with a "+" whose first part is not listed as a plain voice is kept.
        if (!derived) {
            voices.append({module, QString::fromUtf8(voice.name), QString::fromUtf8(voice.language),
                           QString::fromUtf8(voice.variant)});
        }
    });
    return voices;
}

} // namespace scrivio::tts
