/*
 * Checks how a long text is cut into pieces for speech, first on single strings and then on a
 * whole document. The string cases build their windows from kTargetLength and kMaxLength, so the
 * expected cuts move with those constants. The document case feeds the end of each piece back in
 * as the start of the next and compares the joined result with the full text.
 */
#include "state/scanned_text_document.h"
#include "state/speech_pieces.h"
#include "state/unlaid_text_layout.h"

#include <QTest>
#include <QTextDocument>

using namespace Qt::StringLiterals;
using namespace scrivio;
using speech_pieces::kMaxLength;
using speech_pieces::kTargetLength;

// Where a text handed to speech a piece at a time is cut.
class TestSpeechPieces : public QObject {
    Q_OBJECT
private slots:
    void pieceLength_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("isRest");
        QTest::addColumn<qsizetype>("length");
        const QString sentence = QString(kTargetLength - 2, u'a') + u". "_s; // ends at kTargetLength - 1
        const QString filler = QString(kMaxLength, u'b');
        QTest::newRow("the rest, short") << u"One. Two. Three."_s << true << qsizetype{16};
        // "Short. " is 7 long and its sentence end lies before the target, so the search goes on.
        // The next end is at 7 + kTargetLength - 1, which is kTargetLength + 6; the space after it
        // is left to the next piece.
        QTest::newRow("sentences grouped until the target is reached")
            << QString(u"Short. "_s + sentence + u"Next one. "_s + filler) << false << qsizetype{kTargetLength + 6};
        QTest::newRow("closing quote kept with its sentence")
            << QString(QString(kTargetLength, u'a') + u"?!” Then"_s + filler) << false << qsizetype{kTargetLength + 3};
        QTest::newRow("a line break ends a sentence")
            << QString(QString(kTargetLength, u'a') + u"\nnext"_s + filler) << false << qsizetype{kTargetLength + 1};
        QTest::newRow("full-width terminator needs no space")
            << QString(QString(kTargetLength, u'字') + u"。下"_s + filler) << false << qsizetype{kTargetLength + 1};
        // The point in "3.5" has no space after it, so the cut falls behind the last space, the
        // one before "x": kTargetLength plus the 5 characters of " 3.5 ".
        QTest::newRow("no space after a full stop: 3.5 is no end")
            << QString(QString(kTargetLength, u'a') + u" 3.5 x"_s + filler) << false << qsizetype{kTargetLength + 5};
        QTest::newRow("an earlier end when none reaches the target")
            << QString(u"Hi. "_s + filler) << false << qsizetype{3};
        // A space closes every fifth character, so expecting exactly kMaxLength relies on that
        // limit being a multiple of five.
        QTest::newRow("no sentence end: after the last space")
            << QString(u"word "_s.repeated(kMaxLength / 5 + 10)) << false << kMaxLength;
        QTest::newRow("neither: cut at the limit") << filler + filler << false << kMaxLength;
        const QString emoji = u"😀"_s;
        // The first emoji fills positions kMaxLength - 1 and kMaxLength. Cutting at the limit
        // would split its two halves, so the piece ends one earlier.
        QTest::newRow("never inside a surrogate pair")
            << QString(QString(kMaxLength - 1, u'x') + emoji + emoji) << false << qsizetype{kMaxLength - 1};
        QTest::newRow("a terminator run past the limit is no end")
            << QString(u"a"_s + QString(kMaxLength + 5, u'.')) << false << kMaxLength;
    }
    void pieceLength()
    {
        QFETCH(QString, window);
        QFETCH(bool, isRest);
        QFETCH(qsizetype, length);
        QCOMPARE(speech_pieces::pieceLength(window, isRest), length);
    }

    // Read piece by piece, a document gives back its whole text, soft joins and line breaks as
    // text() has them, each piece at its offset in that text.
    void piecesCoverTheTextOnce()
    {
        QTextDocument document;
        document.setDocumentLayout(new UnlaidTextLayout(&document));
        QString text;
        for (int i = 0; text.size() < qsizetype{5} * scanned_text::kSoftJoinLength; ++i)
            text += u"Sentence number %1 is here. "_s.arg(i) + (i % 100 == 99 ? u"\n"_s : QString());
        scanned_text::load(&document, text);
        const QString whole = scanned_text::text(&document);
        // characterCount() includes the final paragraph separator, which is not part of the text.
        const int end = document.characterCount() - 1;
        QString joined;
        int pieces = 0;
        for (int from = 0; from < end; ++pieces) {
            const speech_pieces::Piece piece = speech_pieces::pieceAt(&document, from, end);
            // Without progress the loop would never end; a failed QVERIFY leaves the test instead.
            QVERIFY(piece.to > from);
            QCOMPARE(piece.textOffset, joined.size());
            QCOMPARE(piece.text, whole.mid(piece.textOffset, piece.text.size()));
            QVERIFY(piece.text.size() <= kMaxLength);
            joined += piece.text;
            from = piece.to;
        }
        QCOMPARE(joined, whole);
        // A text 2.5 limits long needs at least 3 pieces, more than the whole-number quotient 2.
        QVERIFY(pieces > whole.size() / kMaxLength);
    }
};

QTEST_GUILESS_MAIN(TestSpeechPieces)
#include "test_speech_pieces.moc"
