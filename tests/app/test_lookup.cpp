#include "fake_ble_central.h"
#include "fake_text_to_speech.h"
#include "fakes.h"
#include "l10n/s.h"
#include "my_app.h"
#include "navigation/navigator.h"
#include "open_home.h"
#include "page/word_list_page.h"
#include "registry_scope.h"
#include "screen_services.h"
#include "state/ble_result_provider.h"
#include "state/reading_look.h"
#include "state/scan_library.h"
#include "state/scanned_text_document.h"
#include "utils/shared_pre_utils.h"
#include "widgets/announcer.h"
#include "widgets/lookup_panel.h"
#include "widgets/scanned_text_area.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

using namespace Qt::StringLiterals;
using namespace scrivio;

namespace {

// A DICT server that knows "garden" in WordNet and its German in fd-eng-deu, and suggests
// "garden" for any other word.
class SmallDictServer : public QObject {
public:
    SmallDictServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *peer = m_server.nextPendingConnection();
            peer->write("220 small.test dictd <auth> <1@small.test>\r\n");
            connect(peer, &QTcpSocket::readyRead, peer, [peer] {
                while (peer->canReadLine())
                    peer->write(reply(peer->readLine().trimmed()));
            });
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    QString address() const { return u"127.0.0.1:%1"_s.arg(m_server.serverPort()); }

private:
    static QByteArray reply(const QByteArray &line)
    {
        // Database names come quoted or bare.
        const bool garden = line.startsWith("DEFINE") && line.endsWith(" \"garden\"");
        if (garden && line.contains("fd-eng-pol"))
            return "150 1 definitions retrieved\r\n151 \"garden\" fd-eng-pol \"English-Polish\"\r\n"
                   "garden\r\n  ogród\r\n.\r\n250 ok\r\n";
        if (line == "SHOW DB")
            return "110 3 databases present\r\nwn \"WordNet (r) 3.0\"\r\nfd-eng-deu \"English-German\"\r\n"
                   "fd-eng-pol \"English-Polish\"\r\n.\r\n250 ok\r\n";
        if (garden && line.contains("fd-eng-deu"))
            return "150 1 definitions retrieved\r\n151 \"garden\" fd-eng-deu \"English-German\"\r\n"
                   "garden\r\n  Garten <masc>\r\n.\r\n250 ok\r\n";
        if (garden)
            return "150 1 definitions retrieved\r\n151 \"garden\" wn \"WordNet (r) 3.0\"\r\n"
                   "garden\r\n    n 1: a plot of ground where plants are cultivated\r\n.\r\n250 ok\r\n";
        if (line.startsWith("DEFINE"))
            return "552 no match\r\n";
        if (line.startsWith("MATCH"))
            return "152 1 matches found\r\nwn \"garden\"\r\n.\r\n250 ok\r\n";
        if (line == "QUIT")
            return "221 bye\r\n";
        return "250 ok\r\n"; // CLIENT, OPTION MIME
    }

    QTcpServer m_server;
};

} // namespace

// A word of the text looked up on the dictionary server from the home screen: its translation
// and definition in the panel below the text, kept in the word list.
class TestLookup : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(m_folder.emplace().isValid());
        test::addScreenServices(m_registry, QDir(m_folder->path()));
        m_registry.add<platform::AppDataFolder>(
            std::make_shared<test::FakeAppDataFolder>(m_folder->filePath(u"data"_s)));
        m_registry.add<platform::BleCentral>(std::make_shared<test::FakeBleCentral>());
        m_engine = m_registry.add<platform::TextToSpeech>(std::make_shared<test::FakeTextToSpeech>());
        SharedPreUtils::setDictServer(m_server.address());
        test::openHome(m_app);
        scanned_text::load(m_app->bleResultProvider()->textModel(), u"A walk in the garden, at dusk."_s);
        m_area = m_app->findChild<ScannedTextArea *>(u"scannedText"_s);
        m_panel = m_app->findChild<LookupPanel *>(u"lookupPanel"_s);
        QVERIFY(m_panel);
    }
    void cleanup() { m_app.reset(); }

    // Ctrl+D on a word: its German translation above its definition, the dictionary named; the
    // word kept with its sentence; Escape gives the text the focus back.
    void ctrlDLooksTheWordUpAndKeepsIt()
    {
        SharedPreUtils::setDictTranslateTo(u"de-DE"_s);
        m_app.reset(); // the panel reads the target language when it is made
        test::openHome(m_app);
        scanned_text::load(m_app->bleResultProvider()->textModel(), u"A walk in the garden, at dusk."_s);
        m_area = m_app->findChild<ScannedTextArea *>(u"scannedText"_s);
        m_panel = m_app->findChild<LookupPanel *>(u"lookupPanel"_s);
        putCaretIn(u"garden"_s);
        QTest::keyClick(m_area, Qt::Key_D, Qt::ControlModifier);
        QTRY_VERIFY(m_panel->shownText().contains(u"a plot of ground"_s));
        const QString shown = m_panel->shownText();
        QVERIFY2(shown.indexOf(u"Garten"_s) >= 0 && shown.indexOf(u"Garten"_s) < shown.indexOf(u"a plot"_s),
                 qPrintable(shown));
        QVERIFY(shown.contains(S::current().text_dict_from(u"WordNet (r) 3.0"_s)));
        // The focus stays on the panel's text while the answer comes: a screen reader is told it.
        const QString told = m_app->announcer()->message();
        QVERIFY2(told.startsWith(u"garden\nGarten <masc>\nn 1: a plot of ground"_s), qPrintable(told));
        const QList<WordEntry> kept = m_app->scanLibrary()->words({}, std::nullopt, 10);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().word, u"garden"_s);
        QVERIFY(kept.first().sentence.contains(u"A walk in the garden"_s));
        QVERIFY(kept.first().definition.contains(u"Garten"_s));
        // In the reading size, as the text.
        m_app->readingLook()->setTextSize(24);
        QCOMPARE(m_panel->findChild<QTextBrowser *>(u"lookupText"_s)->font().pointSizeF(), 24.0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!m_panel->isVisible());
        QCOMPARE(QApplication::focusWidget(), m_area);
        // And again, for another word.
        putCaretIn(u"dusk"_s);
        QTest::keyClick(m_area, Qt::Key_D, Qt::ControlModifier);
        QTRY_VERIFY(m_panel->isVisible());
        QTRY_VERIFY(m_panel->shownText().contains(S::current().text_dict_no_match(u"dusk"_s)));
        // The German dictionary is there, without the word: no claim that none translates English.
        QVERIFY(!m_panel->shownText().contains(S::current().text_dict_no_translation()));
    }

    // Read aloud says the word and its definition in English and its translation in German,
    // with the German voice; the speech language is English again afterwards.
    void readAloudSaysEachInItsLanguage()
    {
        m_engine->voiceList = {{u"Zira"_s, u"en-US"_s}, {u"Hedda"_s, u"de-DE"_s}};
        SharedPreUtils::setDictTranslateTo(u"de-DE"_s);
        m_app.reset();
        test::openHome(m_app);
        m_area = m_app->findChild<ScannedTextArea *>(u"scannedText"_s);
        m_panel = m_app->findChild<LookupPanel *>(u"lookupPanel"_s);
        scanned_text::load(m_app->bleResultProvider()->textModel(), u"A walk in the garden, at dusk."_s);
        putCaretIn(u"garden"_s);
        QTest::keyClick(m_area, Qt::Key_D, Qt::ControlModifier);
        QTRY_VERIFY(m_panel->shownText().contains(u"a plot of ground"_s));

        m_engine->requests.clear();
        m_panel->findChild<QPushButton *>(u"lookupRead"_s)->click();
        // Each text the engine is handed, after the language it was last set to.
        QStringList said; // "language: text"
        QString language = u"en-US"_s;
        for (qsizetype next = 0; next < m_engine->requests.size(); ++next) {
            const QString &request = m_engine->requests.at(next);
            if (request.startsWith(u"language "_s))
                language = request.mid(9);
            if (!request.startsWith(u"speak "_s))
                continue;
            said.append(language + u": "_s + request.mid(6));
            m_engine->onStart();
            m_engine->onCompletion(); // hands the engine the next
        }
        QCOMPARE(said,
                 (QStringList{u"en-US: garden"_s, u"de-DE: Garten <masc>"_s,
                              u"en-US: n 1: a plot of ground where plants are cultivated"_s}));
        QCOMPARE(m_engine->voicesSet.constFirst().name, u"Hedda"_s);
        // What is read next is in the speech language.
        QCOMPARE(language, u"en-US"_s);
    }

    // Right after a word, before its comma, as Ctrl+Right leaves the caret: that word.
    void theWordJustPassedIsLookedUp()
    {
        QTextCursor cursor(m_area->document());
        cursor.setPosition(int(m_area->toPlainText().indexOf(u"garden,"_s)) + 6);
        m_area->setTextCursor(cursor);
        m_area->setFocus();
        QTest::keyClick(m_area, Qt::Key_D, Qt::ControlModifier);
        QTRY_VERIFY(m_panel->shownText().contains(u"a plot of ground"_s));
    }

    // The server's own FreeDict databases add their languages to the targets: Polish here, beyond
    // the six of the interface.
    void theServersLanguagesCanBeTranslatedInto()
    {
        putCaretIn(u"garden"_s);
        QTest::keyClick(m_area, Qt::Key_D, Qt::ControlModifier);
        QTRY_VERIFY(m_panel->shownText().contains(u"a plot of ground"_s));
        auto *target = m_panel->findChild<QComboBox *>(u"lookupTarget"_s);
        const int polish = target->findData(u"pol"_s);
        QVERIFY(polish > 0);
        QCOMPARE(target->itemText(polish), QLocale(QLocale::Polish).nativeLanguageName());
        QCOMPARE(target->findData(u"deu"_s), -1); // German is offered once, as an interface language
        target->setCurrentIndex(polish);
        emit target->activated(polish);
        QTRY_VERIFY(m_panel->shownText().contains(u"ogród"_s));
        QCOMPARE(SharedPreUtils::getDictTranslateTo(), u"pol"_s);
    }

    // A word the server does not have: it says so and offers its suggestions as links; one
    // followed is looked up.
    void anUnknownWordGivesSuggestions()
    {
        putCaretIn(u"dusk"_s);
        QTest::keyClick(m_area, Qt::Key_D, Qt::ControlModifier);
        QTRY_VERIFY(m_panel->shownText().contains(S::current().text_dict_no_match(u"dusk"_s)));
        auto *text = m_panel->findChild<QTextBrowser *>(u"lookupText"_s);
        QVERIFY(text->toHtml().contains(u"lookup:garden"_s));
        emit text->anchorClicked(QUrl(u"lookup:garden"_s));
        QTRY_VERIFY(m_panel->shownText().contains(u"a plot of ground"_s));
    }

    // No server at the address: the panel says so, with a hint how to install one.
    void noServerIsToldWithAHint()
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const QString nobody = u"127.0.0.1:%1"_s.arg(probe.serverPort());
        probe.close();
        SharedPreUtils::setDictServer(nobody);
        putCaretIn(u"garden"_s);
        QTest::keyClick(m_area, Qt::Key_D, Qt::ControlModifier);
        QTRY_VERIFY(m_panel->shownText().contains(S::current().text_dict_no_server(nobody)));
    }

    // The word list shows the words looked up, and exports them.
    void theWordListShowsTheWordsLookedUp()
    {
        putCaretIn(u"garden"_s);
        QTest::keyClick(m_area, Qt::Key_D, Qt::ControlModifier);
        QTRY_VERIFY(m_panel->shownText().contains(u"a plot of ground"_s));
        m_panel->findChild<QPushButton *>(u"lookupWordList"_s)->click();
        auto *list = qobject_cast<WordListPage *>(m_app->navigator()->top());
        QVERIFY(list);
        QCoreApplication::processEvents();
        auto *words = list->findChild<QListWidget *>(u"wordsList"_s);
        QCOMPARE(words->count(), 1);
        QVERIFY(words->item(0)->text().startsWith(u"garden — "_s));
        list->findChild<QPushButton *>(u"wordsExportCsv"_s)->click();
        const QStringList exported = QDir(m_folder->filePath(u"Scrivio"_s)).entryList({u"*.csv"_s}, QDir::Files);
        QCOMPARE(exported.size(), 1);
    }

private:
    void putCaretIn(const QString &word)
    {
        QTextCursor cursor(m_area->document());
        cursor.setPosition(int(m_area->toPlainText().indexOf(word)) + 1);
        m_area->setTextCursor(cursor);
        m_area->setFocus();
    }

    SmallDictServer m_server;
    test::RegistryScope m_registry;
    std::shared_ptr<test::FakeTextToSpeech> m_engine;
    std::optional<QTemporaryDir> m_folder;
    std::optional<MyApp> m_app;
    ScannedTextArea *m_area = nullptr;
    LookupPanel *m_panel = nullptr;
};

QTEST_MAIN(TestLookup)
#include "test_lookup.moc"
