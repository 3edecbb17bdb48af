#include "fake_ble_central.h"
#include "fake_text_to_speech.h"
#include "fakes.h"
#include "l10n/s.h"
#include "my_app.h"
#include "navigation/navigator.h"
#include "open_home.h"
#include "page/history_page.h"
#include "page/set_page.h"
#include "registry_scope.h"
#include "screen_services.h"
#include "state/ble_result_provider.h"
#include "state/history_model.h"
#include "state/scan_library.h"
#include "utils/shared_pre_utils.h"
#include "widgets/scanned_text_area.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace scrivio;

// The scans kept in the library as they come from the pen, and the history screen that shows
// them, searches them and gives them back to the text.
class TestHistoryScreen : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(m_folder.emplace().isValid());
        test::addScreenServices(m_registry, QDir(m_folder->path()));
        m_registry.add<platform::AppDataFolder>(
            std::make_shared<test::FakeAppDataFolder>(m_folder->filePath(u"data"_s)));
        m_central = m_registry.add<platform::BleCentral>(std::make_shared<test::FakeBleCentral>());
        m_tts = m_registry.add<platform::TextToSpeech>(std::make_shared<test::FakeTextToSpeech>());
        test::openHome(m_app);
        QVERIFY(m_app->scanLibrary());
        m_central->advertise(u"pen"_s, u"Scrivio"_s);
        m_central->reportConnection(u"pen"_s, true);
    }
    void cleanup() { m_app.reset(); }

    // A scan is in the library, with its language and pen, before the text shows it.
    void aScanIsKeptBeforeItJoinsTheText()
    {
        ScanLibrary *library = m_app->scanLibrary();
        int keptWhenAppended = -1;
        connect(m_app->bleResultProvider(), &BLEResultProvider::scanAboutToBeAppended, this,
                [&] { keptWhenAppended = library->count({}); });
        scan("Hello café");
        QCOMPARE(keptWhenAppended, 1);
        QCOMPARE(m_app->bleResultProvider()->text(), u"Hello café "_s);
        const QList<ScanHit> kept = library->page({}, std::nullopt, 10);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().scan.text, u"Hello café "_s);
        QCOMPARE(kept.first().scan.languageId, u"en-US"_s);
        QCOMPARE(kept.first().scan.deviceId, u"pen"_s);
        QVERIFY(qAbs(kept.first().scan.time.secsTo(QDateTime::currentDateTimeUtc())) < 60);
    }

    // Ctrl+H opens the history: the newest scan first under its day; the search field finds
    // scans as typed, without the diacritics; Insert puts the chosen scan into the text.
    void theHistoryFindsScansAndGivesThemBack()
    {
        scan("First quote");
        scan("Second quote about a café");
        scan("Third");
        HistoryPage *history = openHistory();
        auto *list = history->findChild<QListView *>(u"historyList"_s);
        QCOMPARE(list->accessibleName(), S::current().title_history());
        HistoryModel *model = history->model();
        QCOMPARE(model->rowCount(), 4); // today, then the three scans
        QVERIFY(model->isDay(model->index(0)));
        QCOMPARE(model->index(0).data().toString(), S::current().text_history_today());
        QCOMPARE(model->index(1).data(HistoryModel::TextRole).toString(), u"Third "_s);

        auto *search = history->findChild<QLineEdit *>(u"historySearch"_s);
        QCOMPARE(search->accessibleName(), S::current().text_search_scans());
        search->setFocus();
        QTest::keyClicks(search, u"cafe"_s);
        QTRY_COMPARE(model->rowCount(), 2);
        QCOMPARE(model->index(1).data(HistoryModel::TextRole).toString(), u"Second quote about a café "_s);
        QVERIFY(!model->index(1).data(HistoryModel::MatchesRole).value<QList<QPoint>>().isEmpty());
        QCOMPARE(history->findChild<QLabel *>(u"historyStatus"_s)->text(), S::current().text_history_results(1));

        list->setCurrentIndex(model->index(1));
        list->selectionModel()->select(model->index(1), QItemSelectionModel::ClearAndSelect);
        history->findChild<QPushButton *>(u"historyInsert"_s)->click();
        QVERIFY(m_app->bleResultProvider()->text().endsWith(u"Second quote about a café "_s));

        search->clear();
        QTest::keyClicks(search, u"\"NEAR*("_s); // search syntax is searched as text
        QTRY_COMPARE(history->findChild<QLabel *>(u"historyStatus"_s)->text(), S::current().text_history_no_results());
    }

    // Deleted scans go from the history and the library, and Undo brings them back; copy puts
    // the chosen scans on the clipboard in the order they came.
    void chosenScansAreCopiedDeletedAndBroughtBack()
    {
        scan("One");
        scan("Two");
        // From the tool row's button, as from Ctrl+H.
        m_app->navigator()->top()->findChild<QToolButton *>(u"historyButton"_s)->click();
        auto *history = qobject_cast<HistoryPage *>(m_app->navigator()->top());
        QVERIFY(history);
        QCoreApplication::processEvents();
        auto *list = history->findChild<QListView *>(u"historyList"_s);
        HistoryModel *model = history->model();
        list->selectAll();
        history->findChild<QPushButton *>(u"historyCopy"_s)->click();
        QCOMPARE(QApplication::clipboard()->text(), u"One Two "_s);
        history->findChild<QPushButton *>(u"historyDelete"_s)->click();
        QCOMPARE(m_app->scanLibrary()->count({}), 0);
        QCOMPARE(model->rowCount(), 0);
        QCOMPARE(history->findChild<QLabel *>(u"historyDeleted"_s)->text(), S::current().text_history_deleted(2));
        auto *undo = history->findChild<QPushButton *>(u"historyUndo"_s);
        QVERIFY(undo->isVisible());
        undo->click();
        QCOMPARE(m_app->scanLibrary()->count({}), 2);
        QCOMPARE(model->rowCount(), 3);
        QVERIFY(!undo->isVisible());
    }

    // The settings keep scans as long as chosen, and forget them all once confirmed.
    void theSettingsKeepAndForgetScans()
    {
        scan("Keep me");
        auto *settings = new setPage;
        m_app->navigator()->push(settings);
        QCoreApplication::processEvents();
        auto *retention = settings->findChild<QComboBox *>(u"scanRetention"_s);
        QCOMPARE(retention->accessibleName(), S::current().text_keep_scans());
        retention->setCurrentIndex(2);
        emit retention->activated(2);
        QCOMPARE(SharedPreUtils::getScanRetention(), u"30-days"_s);
        QCOMPARE(m_app->scanLibrary()->count({}), 1); // made today
        auto *forget = settings->findChild<QWidget *>(u"forgetScansEntry"_s);
        QVERIFY(forget->isVisible());
        QTimer::singleShot(0, this, [this] {
            auto *question = m_app->findChild<QDialog *>(u"forgetScansQuestion"_s);
            QVERIFY(question);
            QCOMPARE(question->findChild<QLabel *>()->text(), S::current().text_forget_scans_confirm(1));
            question->accept();
        });
        forget->setFocus();
        QTest::keyClick(forget, Qt::Key_Return);
        QTRY_COMPARE(m_app->scanLibrary()->count({}), 0);
    }

private:
    // A scan from the pen: its notifications as the pen sends them.
    void scan(const char *text)
    {
        for (const QByteArray &notification : {QByteArray("[START]"), QByteArray(text), QByteArray("[END]")})
            m_central->notify(u"pen"_s, notification);
    }
    HistoryPage *openHistory()
    {
        QWidget *home = m_app->navigator()->top();
        home->findChild<QWidget *>(u"scannedText"_s)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_H, Qt::ControlModifier);
        auto *history = qobject_cast<HistoryPage *>(m_app->navigator()->top());
        [&] { QVERIFY(history); }();
        QCoreApplication::processEvents();
        return history;
    }

    test::RegistryScope m_registry;
    std::optional<QTemporaryDir> m_folder;
    std::shared_ptr<test::FakeBleCentral> m_central;
    std::shared_ptr<test::FakeTextToSpeech> m_tts;
    std::optional<MyApp> m_app;
};

QTEST_MAIN(TestHistoryScreen)
#include "test_history_screen.moc"
