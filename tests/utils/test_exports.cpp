#include "fakes.h"
#include "l10n/s.h"
#include "log_reader.h"
#include "page/home_bottom_nav_widget.h"
#include "registry_scope.h"
#include "scrivio/file_asset_bundle.h"
#include "services/qt_preference_store.h"
#include "small_disk.h"
#include "state/ble_result_provider.h"
#include "utils/file_utils.h"
#include "utils/pdf_document.h"
#include "utils/pdf_fonts.h"
#include "utils/rtf_document.h"
#include "utils/ui_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

using namespace Qt::StringLiterals;
using namespace scrivio;

Q_DECLARE_METATYPE(scrivio::test::SmallDisk::Kind)

namespace {

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return u"<%1 failed: %2>"_s.arg(program, QString::fromUtf8(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString words(const QString &text)
{
    return text.simplified();
}

// The text of a PDF as pdftotext reads it in the order it is drawn, with the blanks the PDF
// holds (not blanks guessed from the gaps between words, which it leaves out between some CJK
// letters): a line per line, without the form feed that ends each page.
QString readBack(const QString &path)
{
    QString text = run(u"pdftotext"_s, {u"-raw"_s, u"-enc"_s, u"UTF-8"_s, path, u"-"_s});
    text.remove(u'\f');
    return text.trimmed();
}

// The code points of a text, for messages that show what a reader got back.
QString codePoints(const QString &text)
{
    QStringList points;
    for (const char32_t point : text.toUcs4())
        points.append(u"U+%1"_s.arg(uint(point), 4, 16, QChar(u'0')).toUpper());
    return points.join(u' ');
}

// A text of about n A4 pages at 12 points.
QString pagesOfText(int pages)
{
    return u"Scanning pens read printed lines and send them on. "_s.repeated(qsizetype{60} * pages);
}

// About 10 MB of text, in sentences or as one sentence without an end.
QString tenMegabytes(bool sentences)
{
    const QString sentence = sentences ? u"Scanning pens read printed lines and send them on. "_s
                                       : u"scanning pens read printed lines and send them on "_s;
    return sentence.repeated(qsizetype{10} * 1024 * 1024 / sentence.size());
}

// The refusal of a text too long for a PDF, in the interface language, with the page count
// captured.
QRegularExpression tooLongPattern()
{
    const QString marker = u"123456789"_s;
    const QString refusal = S::current().text_pdf_too_long(marker.toInt(), PdfLayout::kMaxPages);
    QString pattern = QRegularExpression::escape(refusal);
    pattern.replace(marker, u"(\\d+)"_s);
    return QRegularExpression(u'^' + pattern + u'$');
}

} // namespace

class TestExports : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(m_documents.emplace().isValid());
        m_registry.add<platform::DocumentsFolder>(std::make_shared<test::FakeDocumentsFolder>(m_documents->path()));
        m_registry.add<platform::AssetBundle>(
            std::make_shared<FileAssetBundle>(QStringLiteral(SCRIVIO_TEST_ASSETS_ROOT)));
        // The settings apart from the Documents folder, which a test may fill up.
        QVERIFY(m_settings.emplace().isValid());
        m_registry.add<platform::PreferenceStore>(std::shared_ptr<platform::PreferenceStore>(
            QtPreferenceStore::openFile(m_settings->filePath(u"settings.ini"_s))));
        m_launcher = m_registry.add<platform::UrlLauncher>(std::make_shared<test::FakeUrlLauncher>());
    }
    void cleanup() { UIUtils::setToastReceiver({}); }

    void sentencesEndAtEveryDelimiter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("sentences");
        QTest::newRow("two sentences") << u"Hello. World"_s << QStringList{u"Hello."_s, u" World"_s};
        QTest::newRow("one letter") << u"A"_s << QStringList{u"A"_s};
        QTest::newRow("no space") << u"Hi.X"_s << QStringList{u"Hi."_s, u"X"_s};
        QTest::newRow("no delimiter") << u"no delimiter at all"_s << QStringList{u"no delimiter at all"_s};
        QTest::newRow("full-width") << u"Is it?！"_s << QStringList{u"Is it?"_s, u"！"_s};
        QTest::newRow("run of delimiters") << u"Wait!!"_s << QStringList{u"Wait!"_s, u"!"_s};
        QTest::newRow("Japanese") << u"今日は。明日？"_s << QStringList{u"今日は。"_s, u"明日？"_s};
        QTest::newRow("empty") << QString() << QStringList{};
    }
    void sentencesEndAtEveryDelimiter()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, sentences);
        QCOMPARE(FileUtils::_splitSentence(text), sentences);
    }

    void theFontFollowsTheRecognitionLanguage_data()
    {
        QTest::addColumn<QString>("languageId");
        QTest::addColumn<QString>("asset");
        const QString cjk = u"assets/font/AlibabaPuHuiTi-3-35-Thin.ttf"_s;
        const QString latin = u"assets/font/Roboto-Black.ttf"_s;
        QTest::newRow("zh-CN") << u"zh-CN"_s << cjk;
        QTest::newRow("zh-TW") << u"zh-TW"_s << cjk;
        QTest::newRow("zh-HK") << u"zh-HK"_s << cjk;
        QTest::newRow("ja-JP") << u"ja-JP"_s << cjk;
        QTest::newRow("ko-KR") << u"ko-KR"_s << u"assets/font/NanumGothic-Regular.ttf"_s;
        QTest::newRow("en-US") << u"en-US"_s << latin;
        QTest::newRow("de-DE") << u"de-DE"_s << latin;
        QTest::newRow("empty") << QString() << latin;
        QTest::newRow("case matters") << u"ja-jp"_s << latin;
    }
    void theFontFollowsTheRecognitionLanguage()
    {
        QFETCH(QString, languageId);
        QFETCH(QString, asset);
        QCOMPARE(pdfFontAsset(languageId), asset);
    }

    void pdfsReadBackWithTheirFontEmbedded_data()
    {
        QTest::addColumn<QString>("languageId");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("font");
        QTest::newRow("Latin") << u"en-US"_s << u"Hello. World, with Grüße!"_s << u"Roboto"_s;
        QTest::newRow("Japanese") << u"ja-JP"_s << u"日本語のテキスト。二つ目の文！"_s << u"DroidSansFallback"_s;
        // Nanum Gothic, prepared and renamed: its licence reserves the name for the original.
        QTest::newRow("Korean") << u"ko-KR"_s << u"안녕하세요. 반갑습니다."_s << u"ScrivioGothic"_s;
    }
    void pdfsReadBackWithTheirFontEmbedded()
    {
        QFETCH(QString, languageId);
        QFETCH(QString, text);
        QFETCH(QString, font);
        const QString path = FileUtils::textToPDF(languageId, text);
        QVERIFY(QRegularExpression(u"/Scrivio/\\d{17}\\.pdf$"_s).match(QDir::fromNativeSeparators(path)).hasMatch());

        const QString info = run(u"pdfinfo"_s, {path});
        // Qt's PDF writer gives page boxes in whole points: A4 is 595 x 842.
        QVERIFY2(info.contains(u"Page size:       595 x 842 pts (A4)"_s), qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression(u"Pages:\\s+1\\n"_s)), qPrintable(info));
        const QString fonts = run(u"pdffonts"_s, {path});
        const QStringList fontRows = fonts.split(u'\n', Qt::SkipEmptyParts).mid(2);
        QCOMPARE(fontRows.size(), 1);
        QVERIFY2(fontRows.first().contains(font) && fontRows.first().contains(u" yes "_s), qPrintable(fonts));
        // Each sentence its own paragraph, in order.
        QCOMPARE(words(run(u"pdftotext"_s, {path, u"-"_s})), words(FileUtils::_splitSentence(text).join(u'\n')));
        QVERIFY(test::todaysLogText(m_documents->path()).contains(u"  write pdf success:"_s + path));
    }

    void pdfTextReadsBackAsScanned_data()
    {
        QTest::addColumn<QString>("languageId");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("lines");
        // Each sentence on a line of its own: the blank after a sentence is the line break.
        const QString latin = u"Grüße, naïve café. Zweite Zeile!"_s;
        const QString latinLines = u"Grüße, naïve café.\nZweite Zeile!"_s;
        const QString japanese = u"日本人は山を見る。月"_s;
        const QString japaneseLines = u"日本人は山を見る。\n月"_s;
        const QString chinese = u"中国人民。日月山"_s;
        const QString chineseLines = u"中国人民。\n日月山"_s;
        const QString korean = u"한국어 문장입니다. 두 번째"_s;
        const QString koreanLines = u"한국어 문장입니다.\n두 번째"_s;
        QTest::newRow("Latin, en-US") << u"en-US"_s << latin << latinLines;
        QTest::newRow("Latin, ko-KR") << u"ko-KR"_s << latin << latinLines;
        QTest::newRow("Latin, ja-JP") << u"ja-JP"_s << latin << latinLines;
        QTest::newRow("Japanese, ja-JP") << u"ja-JP"_s << japanese << japaneseLines;
        QTest::newRow("Japanese, en-US") << u"en-US"_s << japanese << japaneseLines;
        QTest::newRow("Chinese, zh-CN") << u"zh-CN"_s << chinese << chineseLines;
        QTest::newRow("Chinese, en-US") << u"en-US"_s << chinese << chineseLines;
        QTest::newRow("Korean, ko-KR") << u"ko-KR"_s << korean << koreanLines;
        QTest::newRow("Korean, en-US") << u"en-US"_s << korean << koreanLines;
        // Signs that the font draws alike with a lower code point: a fullwidth tilde and an
        // en dash (drawn as the tilde operator and the soft hyphen), a compatibility jamo.
        QTest::newRow("signs, ko-KR") << u"ko-KR"_s << u"1～2 – 3"_s << u"1～2 – 3"_s;
        QTest::newRow("jamo, zh-CN") << u"zh-CN"_s << u"ㄱ ㄴ"_s << u"ㄱ ㄴ"_s;
    }
    void pdfTextReadsBackAsScanned()
    {
        QFETCH(QString, languageId);
        QFETCH(QString, text);
        QFETCH(QString, lines);
        const QString path = FileUtils::textToPDF(languageId, text);
        QVERIFY(!path.isEmpty());
        const QString read = readBack(path);
        QVERIFY2(read == lines,
                 qPrintable(u"read back: "_s + codePoints(read) + u"\nscanned:   "_s + codePoints(lines)));
    }

    void linesStartAtTheMargin()
    {
        // Sentences of one line, and one long enough to wrap.
        const QString text =
            u"One. Two? Three! "_s + u"Scanning pens read printed lines and send them on, "_s.repeated(4) + u"four."_s;
        const QString path = FileUtils::textToPDF(u"en-US"_s, text);
        QVERIFY(!path.isEmpty());
        const QString layout = run(u"pdftotext"_s, {u"-bbox-layout"_s, path, u"-"_s});
        const QRegularExpression line(u"<line xMin=\"([0-9.]+)\""_s);
        int count = 0;
        for (const QRegularExpressionMatch &match : line.globalMatch(layout)) {
            ++count;
            QVERIFY2(qAbs(match.captured(1).toDouble() - PdfLayout::kMarginPoints) < 0.5, qPrintable(layout));
        }
        QVERIFY2(count >= 6, qPrintable(layout));
    }

    void longTextsFlowOverPagesWithoutNumbers()
    {
        const QString text = pagesOfText(3);
        const QString path = FileUtils::textToPDF(u"en-US"_s, text);
        QVERIFY(!path.isEmpty());
        const QString info = run(u"pdfinfo"_s, {path});
        const auto pages = QRegularExpression(u"Pages:\\s+(\\d+)"_s).match(info).captured(1).toInt();
        QVERIFY2(pages >= 3 && pages <= 5, qPrintable(info));
        QCOMPARE(words(run(u"pdftotext"_s, {path, u"-"_s})), words(text));
    }

    void aPdfOfMoreThanTwentyPagesFailsAndLeavesNothing()
    {
        QVERIFY(FileUtils::textToPDF(u"en-US"_s, pagesOfText(25)).isEmpty());
        // Only the log is there: no PDF, no temporary file.
        const QStringList files = QDir(m_documents->filePath(u"Scrivio"_s)).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(files.size(), 1);
        QVERIFY(files.first().startsWith(u"logger_"_s));
        QVERIFY(test::todaysLogText(m_documents->path()).contains(u"  write pdf failed: the text needs "_s));
    }

    void rtfDocumentsReadBackExactly()
    {
        const QString text = u"Grüße, déjà vu {braces} \\back\\slash\n日本語のテキスト\ttab\r\nlast line"_s;
        const QString path = FileUtils::textToRTF(text);
        QVERIFY(path.endsWith(u".rtf"_s));
        const QString html = run(u"unrtf"_s, {u"--html"_s, path});
        QTextDocument read;
        read.setHtml(html);
        // unrtf shows a tab as spaces: compare line by line, blanks folded.
        QStringList lines = read.toPlainText().trimmed().split(u'\n');
        for (QString &line : lines)
            line = line.simplified();
        QCOMPARE(lines,
                 (QStringList{u"Grüße, déjà vu {braces} \\back\\slash"_s, u"日本語のテキスト tab"_s, u"last line"_s}));
    }

    void rtfDocumentsHoldNoRawControlBytes()
    {
        // What a pen may send besides letters: NUL and other control characters, a no-break
        // space, a vertical tab; and a letter right after an escaped character.
        const QString text = u"a"_s + QChar(u'\0') + u"b\u0001c\u001Fd\u007Fe\u0085f g\u00A0h\vi\u65E5j"_s;
        const QString path = FileUtils::textToRTF(text);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray rtf = file.readAll();
        for (const char byte : rtf)
            QVERIFY2(byte == '\n' || (uchar(byte) >= 0x20 && uchar(byte) != 0x7F),
                     qPrintable(QString::number(uchar(byte))));
        QVERIFY(rtf.contains("g\\~h"));

        QTextDocument read;
        read.setHtml(run(u"unrtf"_s, {u"--html"_s, path}));
        // Control characters show as U+FFFD; the vertical tab is a line break.
        QCOMPARE(read.toRawText().trimmed(), u"a\uFFFDb\uFFFDc\uFFFDd\uFFFDe\uFFFDf g\u00A0h\u2028i\u65E5j"_s);
    }

    // Right-to-left paragraphs are marked so that word processors lay them out from the right,
    // as the text area does: LibreOffice, opening the file, places the words of the Hebrew and
    // Arabic paragraphs at the right edge and the others at the left. A text of left-to-right
    // paragraphs only is written as before, without marks.
    void rightToLeftParagraphsAreLaidOutFromTheRight()
    {
        const QString text = u"Hello.\nשלום abc.\n\nمرحبا بالعالم\nEnd."_s;
        const QByteArray rtf = rtfDocument(text);
        QCOMPARE(rtf.count("\\pard\\rtlpar\\qr\\rtlch "), 1); // the empty paragraph between keeps it
        QCOMPARE(rtf.count("\\pard\\ltrpar\\ql\\ltrch "), 1);
        QVERIFY(!rtfDocument(u"Hello.\n\nEnd. 123"_s).contains("rtl"));
        QVERIFY(!rtfDocument(u"Hello.\n\nEnd. 123"_s).contains("ltrpar"));

        const QString path = FileUtils::textToRTF(text);
        QVERIFY(!path.isEmpty());
        const QString converted =
            run(u"soffice"_s,
                {u"-env:UserInstallation=file://"_s + m_documents->filePath(u"office"_s), u"--headless"_s,
                 u"--convert-to"_s, u"pdf"_s, u"--outdir"_s, m_documents->path(), path});
        QVERIFY2(!converted.startsWith(u'<'), qPrintable(converted));
        const QString pdf = m_documents->filePath(QFileInfo(path).completeBaseName() + u".pdf"_s);
        const QString boxes = run(u"pdftotext"_s, {u"-bbox"_s, pdf, u"-"_s});
        const QRegularExpression page(u"<page width=\"([0-9.]+)\""_s);
        const double middle = page.match(boxes).captured(1).toDouble() / 2;
        QVERIFY2(middle > 0, qPrintable(boxes));
        const QRegularExpression word(u"<word xMin=\"([0-9.]+)\"[^>]*xMax=\"([0-9.]+)\"[^>]*>([^<]*)</word>"_s);
        QStringList right;
        QStringList left;
        for (const QRegularExpressionMatch &box : word.globalMatch(boxes)) {
            if (box.captured(1).toDouble() > middle)
                right.append(box.captured(3));
            else if (box.captured(2).toDouble() < middle)
                left.append(box.captured(3));
        }
        QCOMPARE(left, (QStringList{u"Hello."_s, u"End."_s}));
        QCOMPARE(right.size(), 5); // שלום, abc, ".", مرحبا and بالعالم, as pdftotext splits them
        QVERIFY(right.contains(u"abc"_s));
    }

    void txtFilesHoldTheTextsBytes()
    {
        const QString text = u"line one\r\nline two\nzwei Grüße 日本\n"_s;
        const QString path = FileUtils::textToTXT(text);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), text.toUtf8());
        QVERIFY(test::todaysLogText(m_documents->path()).contains(u"' write txt:"_s + path));
    }

    void exportsFailCleanly_data()
    {
        QTest::addColumn<QString>("word");
        QTest::newRow("pdf") << u"pdf"_s;
        QTest::newRow("rtf") << u"rtf"_s;
        QTest::newRow("txt") << u"txt"_s;
    }
    void exportsFailCleanly()
    {
        QFETCH(QString, word);
        const auto exportText = [&word] {
            if (word == u"pdf"_s)
                return FileUtils::textToPDF(u"en-US"_s, u"text"_s);
            return word == u"rtf"_s ? FileUtils::textToRTF(u"text"_s) : FileUtils::textToTXT(u"text"_s);
        };
        // A file where the program folder should be: it cannot be made, even as root.
        QFile blocker(m_documents->filePath(u"Scrivio"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // (The log lives in that folder too, so the "failed" line cannot be read back here.)
        QCOMPARE(exportText(), QString());
        QCOMPARE(QDir(m_documents->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{u"Scrivio"_s});

        // No Documents folder: nothing is written anywhere.
        m_registry.add<platform::DocumentsFolder>(std::make_shared<test::FakeDocumentsFolder>(QString()));
        QCOMPARE(exportText(), QString());
    }

    void aFailedWriteLeavesNoFileAndShowsTheFailure_data()
    {
        QTest::addColumn<test::SmallDisk::Kind>("disk");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("word");
        const std::pair<test::SmallDisk::Kind, const char *> disks[] = {
            {test::SmallDisk::Kind::Tmpfs, "full tmpfs"}, {test::SmallDisk::Kind::FileSizeLimit, "file size limit"}};
        for (const auto &[disk, name] : disks) {
            QTest::addRow("txt, %s", name) << disk << 0 << u"txt"_s;
            QTest::addRow("rtf, %s", name) << disk << 1 << u"rtf"_s;
            QTest::addRow("pdf, %s", name) << disk << 2 << u"pdf"_s;
        }
    }
    void aFailedWriteLeavesNoFileAndShowsTheFailure()
    {
        QFETCH(test::SmallDisk::Kind, disk);
        QFETCH(int, entry);
        QFETCH(QString, word);
        // Files up to 4 KiB under the size limit: the log fits, no export does.
        test::SmallDisk full(disk, m_documents->path(), 4096);
        if (!full.unavailable().isEmpty())
            QSKIP(qPrintable(full.unavailable()));
        QVERIFY(full.fill());
        // Three pages: more than the file size limit in every format.
        QCOMPARE(exportThroughTheBar(entry, pagesOfText(3)), QStringList{S::current().hint_write_failed()});
        QCOMPARE(exportedFiles(), QStringList());
        QVERIFY(m_launcher->launched.isEmpty());
        const QString log = test::todaysLogText(m_documents->path());
        QVERIFY2(log.contains(u"  write "_s + word + u" failed: "_s), qPrintable(log));
    }

    void aVeryLongTextIsRefusedWithItsPageCount_data()
    {
        QTest::addColumn<bool>("sentences");
        QTest::newRow("10 MB of sentences") << true;
        QTest::newRow("10 MB in one sentence") << false;
    }
    void aVeryLongTextIsRefusedWithItsPageCount()
    {
        QFETCH(bool, sentences);
        const QStringList toasts = exportThroughTheBar(2, tenMegabytes(sentences));
        QCOMPARE(toasts.size(), 1);
        const QRegularExpressionMatch refusal = tooLongPattern().match(toasts.first());
        QVERIFY2(refusal.hasMatch(), qPrintable(toasts.first()));
        QVERIFY2(refusal.captured(1).toInt() > PdfLayout::kMaxPages, qPrintable(toasts.first()));
        QCOMPARE(exportedFiles(), QStringList());
        QVERIFY(test::todaysLogText(m_documents->path()).contains(u"  write pdf failed: "_s));
    }

    void twentyPagesAreWrittenAndOneLineMoreIsRefused()
    {
        // Sentences of one line each, every one a paragraph of its own.
        const auto lines = [](int count) -> QString { return u"A line."_s + u" A line."_s.repeated(count - 1); };
        // The most lines a PDF takes, found by halving: low is written, high is not.
        int low = 1;
        int high = 40 * 60;
        QVERIFY(!FileUtils::textToPDF(u"en-US"_s, lines(low)).isEmpty());
        QVERIFY(FileUtils::textToPDF(u"en-US"_s, lines(high)).isEmpty());
        while (high - low > 1) {
            const int middle = (low + high) / 2;
            (FileUtils::textToPDF(u"en-US"_s, lines(middle)).isEmpty() ? high : low) = middle;
        }

        QCOMPARE(exportThroughTheBar(2, lines(low)), QStringList());
        QCOMPARE(m_launcher->launched.size(), 1);
        const QString info = run(u"pdfinfo"_s, {m_launcher->launched.first().toLocalFile()});
        QVERIFY2(info.contains(QRegularExpression(u"Pages:\\s+20\\n"_s)), qPrintable(info));

        QCOMPARE(exportThroughTheBar(2, lines(high)),
                 QStringList{S::current().text_pdf_too_long(PdfLayout::kMaxPages + 1, PdfLayout::kMaxPages)});
    }

private:
    // The toasts the export bar shows for an export of text from the entry.
    static QStringList exportThroughTheBar(int entry, const QString &text)
    {
        QStringList toasts;
        UIUtils::setToastReceiver([&toasts](const QString &toast) { toasts.append(toast); });
        BLEResultProvider scanned;
        scanned.updateState(text);
        HomeBottomNavWidget bar(&scanned);
        QCoro::waitFor(bar._onTabTapped(entry));
        UIUtils::setToastReceiver({});
        return toasts;
    }

    // The files in the program's folder besides the log, hidden ones too.
    QStringList exportedFiles() const
    {
        QStringList files = QDir(m_documents->filePath(u"Scrivio"_s)).entryList(QDir::Files | QDir::Hidden);
        files.removeIf([](const QString &name) { return name.startsWith(u"logger_"_s); });
        return files;
    }

    test::RegistryScope m_registry;
    std::optional<QTemporaryDir> m_documents;
    std::optional<QTemporaryDir> m_settings;
    std::shared_ptr<test::FakeUrlLauncher> m_launcher;
};

QTEST_MAIN(TestExports)
#include "test_exports.moc"
