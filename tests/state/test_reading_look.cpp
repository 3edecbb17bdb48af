/*
 * Writes settings files by hand, builds a ReadingLook on them and checks the values it takes, the
 * log lines it leaves and what a later look reads back. Each row starts in a fresh temporary
 * folder holding both settings.ini and the log. The order matters: the file is written, a store is
 * opened on it and registered, and only then is a look built, since it reads through the
 * registered store. The log has to be flushed before its text is read. Opening the store again and
 * building a second look stands for the next run of the program.
 */
#include "fakes.h"
#include "log_reader.h"
#include "registry_scope.h"
#include "services/qt_preference_store.h"
#include "state/reading_look.h"
#include "utils/log_writer.h"
#include "utils/shared_pre_utils.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace scrivio;

// The reading look as it is stored, read back and stepped through.
class TestReadingLook : public QObject {
    Q_OBJECT
private slots:
    // Runs before each row, not just each test function. emplace() deletes the previous folder
    // with its settings and log, so no row sees what another stored. The new folder must exist
    // before the two services that use its path are registered.
    void init()
    {
        QVERIFY(m_folder.emplace().isValid());
        m_registry.add<platform::DocumentsFolder>(std::make_shared<test::FakeDocumentsFolder>(m_folder->path()));
        openStore();
    }
    // Pending log lines are written while this row's folder still exists; the next init() removes
    // it.
    void cleanup() { LogWriter::instance().flush(); }

    // What is stored, and what a new run reads of it: only a size the text area takes and an
    // installed family; anything else is the default, logged, and left as it is in the file.
    void storedLooksAreReadBack_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<std::optional<double>>("size");
        QTest::addColumn<bool>("interfaceFont");
        QTest::addColumn<QString>("logged");
        // Whatever family comes first on this machine, so the row for an installed font does not
        // depend on a particular one.
        const QString family = QFontDatabase::families().value(0);
        QTest::newRow("nothing stored") << QByteArray() << std::optional<double>() << true << QString();
        QTest::newRow("a size and a family") << ("key_reading_text_size=18\nkey_reading_font=" + family.toUtf8())
                                             << std::optional<double>(18.0) << false << QString();
        // 0 is a valid stored value meaning no size of its own. It reads as nullopt like a missing
        // key, and unlike 480 it is not logged.
        QTest::newRow("the interface's size (0)")
            << QByteArray("key_reading_text_size=0") << std::optional<double>() << true << QString();
        QTest::newRow("too large")
            << QByteArray("key_reading_text_size=480") << std::optional<double>() << true
            << u"read setting failed: key_reading_text_size: 480 is not a text size from 8 to 48"_s;
        // The expected text stops after the key, leaving the wording of the reason open; the count
        // below finds it as part of the longer line.
        QTest::newRow("not a number") << QByteArray("key_reading_text_size=big") << std::optional<double>() << true
                                      << u"read setting failed: key_reading_text_size: "_s;
        QTest::newRow("a font not installed")
            << QByteArray("key_reading_font=No Such Family 42") << std::optional<double>() << true
            << u"reading font not installed: No Such Family 42"_s;
    }
    void storedLooksAreReadBack()
    {
        QFETCH(QByteArray, stored);
        QFETCH(std::optional<double>, size);
        QFETCH(bool, interfaceFont);
        QFETCH(QString, logged);
        QVERIFY(storeSettings(stored));
        const ReadingLook look;
        QCOMPARE(look.textSize(), size);
        QCOMPARE(look.fontFamily().isEmpty(), interfaceFont);
        LogWriter::instance().flush();
        // Exactly one line is expected, so a setting reported twice fails as well. A row with no
        // expected line is left out, because an empty text would reduce the search to the two
        // spaces.
        if (!logged.isEmpty())
            QCOMPARE(logText().count(u"  "_s + logged), 1);
        // Reading must not rewrite the file, even when a value is rejected. The header takes 10
        // bytes and the last newline 1: "key_reading_text_size=480" has 25, so the file must still
        // be 36 bytes long, where a corrected 0 would make it 34.
        QCOMPARE(QFile(settingsPath()).size(), qint64(QByteArray("[General]\n" + stored + '\n').size()));
    }

    // Letter spacing and line width as stored: anything unreadable is the default, logged.
    void spacingAndLineWidthAreReadBack_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<int>("lineWidth");
        QTest::addColumn<double>("lineSpacing");
        QTest::addColumn<QString>("logged");
        QTest::newRow("nothing stored") << QByteArray() << false << 0 << 1.0 << QString();
        // Three settings in one file, to show that each is read by its own key. The other rows set
        // one key and expect the defaults for the rest: normal letters, width 0 and spacing 1.0.
        QTest::newRow("wide, 70 characters, lines 1.5 apart")
            << QByteArray("key_reading_letter_spacing=true\nkey_reading_line_width=70\nkey_reading_line_spacing=1.5")
            << true << 70 << 1.5 << QString();
        QTest::newRow("a width out of range") << QByteArray("key_reading_line_width=5000") << false << 0 << 1.0
                                              << u"read setting failed: key_reading_line_width: 5000 is not a number "
                                                 u"of characters from 0 to 200"_s;
        QTest::newRow("spacing neither true nor false")
            << QByteArray("key_reading_letter_spacing=roomy") << false << 0 << 1.0
            << u"read setting failed: key_reading_letter_spacing: roomy is not true or false"_s;
        QTest::newRow("lines too far apart")
            << QByteArray("key_reading_line_spacing=3") << false << 0 << 1.0
            << u"read setting failed: key_reading_line_spacing: 3 is not a line spacing from 1 to 2"_s;
    }
    void spacingAndLineWidthAreReadBack()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, wide);
        QFETCH(int, lineWidth);
        QFETCH(double, lineSpacing);
        QFETCH(QString, logged);
        QVERIFY(storeSettings(stored));
        const ReadingLook look;
        QCOMPARE(look.wideLetterSpacing(), wide);
        QCOMPARE(look.lineWidth(), lineWidth);
        QCOMPARE(look.lineSpacing(), lineSpacing);
        // The flag must also reach the font handed to the text area: the fixed wide spacing when
        // it is set, 0 when it is not.
        QCOMPARE(look.font().letterSpacing(), wide ? ReadingLook::kWideLetterSpacing : 0.0);
        LogWriter::instance().flush();
        if (!logged.isEmpty())
            QCOMPARE(logText().count(u"  "_s + logged), 1);
    }

    // The mark of the word being read, as stored: "sentence", "word", or anything else (logged) as "word".
    void theMarkIsReadBack_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("sentence");
        QTest::addColumn<QString>("logged");
        QTest::newRow("nothing stored") << QByteArray() << false << QString();
        QTest::newRow("sentence") << QByteArray("key_reading_mark=sentence") << true << QString();
        QTest::newRow("word") << QByteArray("key_reading_mark=word") << false << QString();
        QTest::newRow("unknown") << QByteArray("key_reading_mark=paragraph") << false
                                 << u"read setting failed: key_reading_mark: paragraph is not word or sentence"_s;
    }
    void theMarkIsReadBack()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, sentence);
        QFETCH(QString, logged);
        QVERIFY(storeSettings(stored));
        // The temporary look is built after the store is opened and reads the setting then, so any
        // complaint is already logged when the log is flushed.
        QCOMPARE(ReadingLook().markSentence(), sentence);
        LogWriter::instance().flush();
        if (!logged.isEmpty())
            QCOMPARE(logText().count(u"  "_s + logged), 1);
    }

    // The colour theme as stored, by its name; anything else is the light theme, logged. Every
    // theme chosen is read back by the next run.
    void theThemeIsReadBack_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<ColorTheme>("theme");
        QTest::addColumn<QString>("logged");
        QTest::newRow("nothing stored") << QByteArray() << ColorTheme::light << QString();
        QTest::newRow("dark") << QByteArray("key_reading_theme=dark") << ColorTheme::dark << QString();
        QTest::newRow("white on black") << QByteArray("key_reading_theme=contrast-dark") << ColorTheme::contrastDark
                                        << QString();
        QTest::newRow("unknown") << QByteArray("key_reading_theme=purple") << ColorTheme::light
                                 << u"read setting failed: key_reading_theme: purple is not a colour theme"_s;
        // Theme names are matched with regard to case: "Dark" is as unknown as "purple" and gives
        // the light theme.
        QTest::newRow("a name in capitals") << QByteArray("key_reading_theme=Dark") << ColorTheme::light
                                            << u"read setting failed: key_reading_theme: Dark is not a colour theme"_s;
    }
    void theThemeIsReadBack()
    {
        QFETCH(QByteArray, stored);
        QFETCH(ColorTheme, theme);
        QFETCH(QString, logged);
        QVERIFY(storeSettings(stored));
        QCOMPARE(ReadingLook().colorTheme(), theme);
        LogWriter::instance().flush();
        if (!logged.isEmpty())
            QCOMPARE(logText().count(u"  "_s + logged), 1);
        QCOMPARE(QFile(settingsPath()).size(), qint64(QByteArray("[General]\n" + stored + '\n').size()));
    }
    // Walks the offered values themselves, so a spacing or theme added to those lists is covered
    // without a new row. All passes share one settings file: a setter that stored nothing would
    // leave the previous pass's value there, and the comparison would fail.
    void everyThemeAndLineSpacingIsRemembered()
    {
        for (const double factor : ReadingLook::kLineSpacings) {
            ReadingLook look;
            look.setLineSpacing(factor);
            // A new store and a new look, so the value has to come from what was stored and not
            // from the object that was just changed.
            openStore();
            QCOMPARE(ReadingLook().lineSpacing(), factor);
        }
        for (const ColorTheme theme : kColorThemes) {
            ReadingLook look;
            look.setColorTheme(theme);
            openStore();
            QCOMPARE(ReadingLook().colorTheme(), theme);
        }
    }

    // The zoom keys step through the sizes from the size shown, are clamped at both ends, and
    // each change is stored for the next run.
    void zoomStepsThroughTheSizes_data()
    {
        QTest::addColumn<double>("current");
        QTest::addColumn<int>("steps");
        QTest::addColumn<double>("size");
        // The rows show the lower steps as 8, 9, 10, 11, 12, 14. From a step, zooming moves to its
        // neighbour; from 9.75, between two steps, the first move goes to the nearest step in that
        // direction, 10 or 9, without skipping one.
        QTest::newRow("up from a step") << 12.0 << 1 << 14.0;
        QTest::newRow("down from a step") << 12.0 << -1 << 11.0;
        QTest::newRow("up from between steps") << 9.75 << 1 << 10.0;
        QTest::newRow("down from between steps") << 9.75 << -1 << 9.0;
        // 10 goes through 11 and 12 to 14: steps are counted in the list, not in points.
        QTest::newRow("three up") << 10.0 << 3 << 14.0;
        QTest::newRow("past the top") << 44.0 << 5 << 48.0;
        QTest::newRow("past the bottom") << 9.0 << -4 << 8.0;
    }
    void zoomStepsThroughTheSizes()
    {
        QFETCH(double, current);
        QFETCH(int, steps);
        QFETCH(double, size);
        ReadingLook look;
        QSignalSpy changed(&look, &ReadingLook::changed);
        // Nothing is stored yet, so the look has no size of its own to start from; the caller
        // passes the size on screen.
        look.zoom(steps, current);
        QCOMPARE(look.textSize(), size);
        // One signal for the whole move, however many steps it takes.
        QCOMPARE(changed.count(), 1);
        openStore();
        QCOMPARE(ReadingLook().textSize(), size);
        // Resetting is stored too: the next look has no size again, rather than the one the zoom
        // left.
        look.resetTextSize();
        openStore();
        QCOMPARE(ReadingLook().textSize(), std::nullopt);
    }

private:
    QString settingsPath() const { return m_folder->filePath(u"settings.ini"_s); }
    // A settings file holding these lines, as a run reads it.
    [[nodiscard]] bool storeSettings(const QByteArray &lines)
    {
        // WriteOnly empties an existing file, so only the given lines remain. They go under
        // [General], where QSettings keeps keys that have no group.
        QFile file(settingsPath());
        if (!file.open(QIODevice::WriteOnly) || file.write("[General]\n" + lines + '\n') < 0)
            return false;
        // The bytes must be on disk before the store is opened. The store from init() was opened
        // before this file was written, so a new one takes its place.
        file.close();
        openStore();
        return true;
    }
    void openStore()
    {
        // Called again within a test, this replaces the store that looks built from then on will
        // use.
        m_registry.add<platform::PreferenceStore>(
            std::shared_ptr<platform::PreferenceStore>(QtPreferenceStore::openFile(settingsPath())));
    }
    QString logText() const { return test::todaysLogText(m_folder->path()); }

    test::RegistryScope m_registry;
    // Optional so that init() can replace it for each row: a QTemporaryDir cannot be copied, and
    // its destructor removes the directory.
    std::optional<QTemporaryDir> m_folder;
};

// QFontDatabase and the look's font need a GUI application object, which this main creates.
QTEST_MAIN(TestReadingLook)
#include "test_reading_look.moc"
