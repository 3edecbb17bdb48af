#pragma once

#include <QByteArrayView>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

// Text and value conversions the speech engines share; no engine state, no I/O.
namespace scrivio::tts {

// A part of a text: [start, end) in UTF-16 offsets, without the blanks around it.
struct TextRange {
    int start = 0;
    int end = 0;

    friend bool operator==(const TextRange &, const TextRange &) = default;
};
using Sentence = TextRange;

// Cuts text into sentences: after a run of . ? ! followed by a blank or the end (so "3.14" and
// "example.com" stay whole), right after 。？！, and at every line end. Closing quotes and
// brackets stay with the sentence they close. Pieces that are only blanks are left out.
QList<Sentence> splitSentences(const QString &text);

// Escapes text for XML content: & < > become entities; control characters XML cannot carry
// become spaces.
QString escapeXml(const QString &text);

// The pieces of a sentence that are marked as they are spoken: its words, and in scripts written
// without spaces (Chinese, Japanese, Thai and the like) runs of at most kCharactersPerPiece
// characters, so that a long run without punctuation still shows that speech goes on.
constexpr int kCharactersPerPiece = 4;
// The end of the piece that begins at start (a non-blank character), at most limit.
int spokenPieceEnd(const QString &text, int start, int limit);
// The pieces of a sentence, in order: [start, end) in UTF-16 offsets.
QList<TextRange> spokenPieces(const QString &text, const Sentence &sentence);

// The SSML document for speech-dispatcher that speaks the sentences from index `first` on, each
// in an <s> element. Before every piece of a sentence stands an index mark: the first is named
// after the sentence's index ("3"), the others after the sentence and where the piece begins in
// the text ("3.17").
QString sentencesToSsml(const QString &text, const QList<Sentence> &sentences, int first);

// What an index mark names: its sentence, and the piece's start (-1 for a sentence's own mark,
// whose piece is the sentence's first). Both are -1 for a name that is not one of ours.
struct SpokenMark {
    int sentence = -1;
    int pieceStart = -1;

    friend bool operator==(const SpokenMark &, const SpokenMark &) = default;
};
SpokenMark parseSpokenMark(const QString &mark);

// SAPI reads its input as XML: "&" and "<" in plain text must not start markup.
QString escapeForSapi(const QString &text);
// The offset in text of an offset in escapeForSapi(text).
int offsetBeforeSapiEscape(const QString &text, int escapedOffset);

// A language id ("en-US", "en", "zh-Hans-CN") from what speech-dispatcher says of a voice: its
// language ("en-us", "en_US", "en-GB-SCOTLAND") and its variant, which older modules use for the
// region ("en" + "us") and newer ones for a voice variant ("Adam", "none"). A language without a
// region gets its likely one ("de" -> "de-DE"); eSpeak NG's own codes become the ids this program
// uses ("cmn" -> "zh-CN", "yue" -> "zh-HK"). A language Qt does not know stays as it is.
QString languageIdFromSpeechd(const QString &language, const QString &variant);

// The language ids a speech-dispatcher voice can speak: languageIdFromSpeechd's, and Taiwan's for
// a Mandarin voice of no particular region.
QStringList languageIdsOfSpeechdVoice(const QString &language, const QString &variant);

// The language id of a Qt locale: "en-US", "zh-CN"; empty for the C locale.
QString languageIdFromLocale(const QLocale &locale);

// speech-dispatcher's scales run from -100 to 100. Out-of-range values are clamped.
int speechdRate(double rate);     // 0.0..1.0, 0.5 normal -> -100..100, 0 normal
int speechdPitch(double pitch);   // 0.5..2.0, 1.0 normal -> -100..100, 0 normal
int speechdVolume(double volume); // 0.0..1.0 -> -100..100, 1.0 = 100

// One voice of a speech-dispatcher output module as "LIST SYNTHESIS_VOICES" reports it.
struct SpeechdVoice {
    QString module;
    QString name;
    QString language;
    QString variant;
};

// The voices of a "LIST SYNTHESIS_VOICES" reply (lines "249-name\tlanguage\tvariant") but those
// the module builds from another of its voices and a variant ("English+Adam" from "English" and
// "Adam"): eSpeak NG multiplies its hundred voices by seventy variants that way. The voices left
// out never become strings, so the thousands of lines cost no memory beyond the reply's.
QList<SpeechdVoice> parseSynthesisVoices(QByteArrayView reply, const QString &module);

} // namespace scrivio::tts
