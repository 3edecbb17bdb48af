/*
 * Drives LandPage inside a running MyApp, both as the list of scan languages and as the list of
 * read voices, and checks its rows, the mark on the current choice, what is stored and what the
 * screen returns. init() gives each test its own folder and app. open() pushes the page and keeps
 * the task of its result in m_pending. A test then picks a row or pops the page and waits on that
 * task: a LanguageChoice comes back for a pick, an invalid QVariant for leaving.
 */
#include "fakes.h"
#include "log_reader.h"
#include "my_app.h"
#include "navigation/navigator.h"
#include "page/land_page.h"
#include "registry_scope.h"
#include "screen_services.h"
#include "state/language_provider.h"
#include "utils/shared_pre_utils.h"

#include <QAccessible>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace scrivio;
using Voices = QList<platform::TtsVoice>;

class TestLandPage : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // emplace() also deletes the folder of the test before, whose app cleanup() has already
        // taken down.
        QVERIFY(m_folder.emplace().isValid());
        test::addScreenServices(m_registry, QDir(m_folder->path()));
        m_app.emplace(AppOptions{1h});
        m_app->show();
        // The launch screen, once drawn, stores the default select language: that write to disk
        // is over before a test starts.
        QVERIFY(QTest::qWaitForWindowExposed(&*m_app));
        // Unset and empty both count as not stored yet.
        QTRY_VERIFY(!SharedPreUtils::getSelectLanguage().value_or(QString()).isEmpty());
    }
    void cleanup()
    {
        // The task came from the app's navigator, so it goes before the app does.
        m_pending.reset();
        m_app.reset();
    }

    void scanLanguagesAreSortedAndTheChoiceIsMarked()
    {
        LandPage *page = open(u"German"_s);
        QStringList names;
        for (const LanguageChoice &row : page->languages())
            names.append(row.name);
        // An empty list would pass the comparison with its sorted copy, so the length is checked
        // first.
        QVERIFY(names.size() >= 10);
        QStringList sorted = names;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(names, sorted);
        QCOMPARE(page->findChildren<QLabel *>(u"selectedMarker"_s).size(), 1);

        // A row's index is its place in languages(), and names was filled in that order.
        page->_clickLanguageItem(int(names.indexOf(u"Japanese"_s)));
        // Read before the task is waited for: the click itself has stored the choice by the time
        // it returns.
        QCOMPARE(SharedPreUtils::getScanLanguage(), u"{\"langId\":\"ja-JP\",\"langName\":\"Japanese\"}"_s);
        QCOMPARE(QCoro::waitFor(*m_pending).value<LanguageChoice>(), (LanguageChoice{u"ja-JP"_s, u"Japanese"_s}));
    }

    void namesFollowTheInterfaceLanguage()
    {
        m_app->languageProvider()->changeLanguage(u"de"_s);
        LandPage *page = open(u"German"_s); // stored in English before the change
        // The current choice is matched by its name, not its id: no row is called "German" while
        // the names are in German, so none is marked.
        QVERIFY(page->findChildren<QLabel *>(u"selectedMarker"_s).isEmpty());
        QCOMPARE(page->nameKey(), u"subname_de"_s);
        QVERIFY(page->languages().contains(LanguageChoice{u"ja-JP"_s, u"Japanisch"_s}));
        // The screen is gone once it has returned: take the name before.
        const QString germanName = page->languages().at(0).name;
        page->_clickLanguageItem(0);
        QVERIFY(QCoro::waitFor(*m_pending).isValid());
        const QString stored = *SharedPreUtils::getScanLanguage();
        QVERIFY2(stored.contains(germanName), qPrintable(stored));
        // The other tests look for English names.
        m_app->languageProvider()->changeLanguage(u"en"_s);
    }

    // Five voices give three rows. David is dropped because Zira already stands for en-US, and
    // Nobody because xx-XX yields no row. The ids are brought to one form (zh to zh-CN, zh-Hant-HK
    // to zh-HK), "Desktop" and "-network" are cut from the voice names, and the rows are sorted by
    // name.
    void voicesBecomeOneRowPerLanguage()
    {
        const Voices voices{{u"Zira Desktop"_s, u"en-US"_s},
                            {u"David"_s, u"en-US"_s},
                            {u"Huihui"_s, u"zh"_s},
                            {u"Tracy-network"_s, u"zh-Hant-HK"_s},
                            {u"Nobody"_s, u"xx-XX"_s}};
        // The current choice is given as the row shows it, language and voice together, not as the
        // engine's "Zira Desktop".
        LandPage *page = open(u"English Zira"_s, voices);
        QStringList rows;
        for (const LanguageChoice &row : page->languages())
            rows.append(row.id + u'=' + row.name);
        QCOMPARE(rows,
                 (QStringList{u"zh-CN=Chinese (Simplified) Huihui"_s, u"zh-HK=Chinese (Traditional, Hong Kong) Tracy"_s,
                              u"en-US=English Zira"_s}));
        QCOMPARE(page->findChildren<QLabel *>(u"selectedMarker"_s).size(), 1);
        page->_clickLanguageItem(2);
        QVERIFY(QCoro::waitFor(*m_pending).isValid());
        // With voices given, the choice goes to the synthesis language instead of the scan
        // language.
        QCOMPARE(SharedPreUtils::getSynthesisLanguage(), u"{\"langId\":\"en-US\",\"langName\":\"English Zira\"}"_s);
    }

    // Where the voice's name already says the language, it is the whole row name: "German" for
    // de-DE, not "German German".
    void voicesNamedAfterTheirLanguageAreNamedOnce()
    {
        // eSpeak NG names its voices after their languages.
        const Voices voices{
            {u"German"_s, u"de-DE"_s}, {u"English (America)"_s, u"en-US"_s}, {u"Portuguese (Brazil)"_s, u"pt-BR"_s}};
        LandPage *page = open(u"German"_s, voices);
        QStringList rows;
        for (const LanguageChoice &row : page->languages())
            rows.append(row.id + u'=' + row.name);
        QCOMPARE(rows, (QStringList{u"en-US=English (America)"_s, u"de-DE=German"_s, u"pt-BR=Portuguese (Brazil)"_s}));
        QCOMPARE(page->findChildren<QLabel *>(u"selectedMarker"_s).size(), 1);
    }

    void noVoicesAndBadIndexesAreLogged()
    {
        // An empty list is not the same as none: it opens the read voices with no rows, where
        // leaving it out would open the scan languages.
        LandPage *page = open(QString(), Voices{});
        QVERIFY(page->languages().isEmpty());
        // With no rows even index 0 is out of range. The click must neither end the screen nor
        // crash, so the page is still on top afterwards.
        page->_clickLanguageItem(0);
        QCOMPARE(m_app->navigator()->top(), page);
        const QString log = test::todaysLogText(m_folder->path());
        // The length of the voice list as the log shows it: "[]".
        QVERIFY(log.contains(QRegularExpression(u"  load language:\\d+, 2\n"_s)));
        QVERIFY(log.contains(u"  click language index is illegal:0, true"_s));
        // The refused click left the task unfinished; only leaving the screen lets the wait below
        // end.
        m_app->navigator()->pop();
        QVERIFY(!QCoro::waitFor(*m_pending).isValid());
    }

    void theListAndItsRowsAreNamedAndTheChoiceIsSelected()
    {
        LandPage *page = open(u"German"_s);
        QAccessibleInterface *list =
            QAccessible::queryAccessibleInterface(page->findChild<QWidget *>(u"languageList"_s));
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->text(QAccessible::Name), u"Select language"_s);
        // The rows are the list's only children, so a child's index is also its index in
        // languages().
        QCOMPARE(list->childCount(), page->languages().size());
        for (int index = 0; index < list->childCount(); ++index) {
            const QString name = page->languages().at(index).name;
            QAccessibleInterface *row = list->child(index);
            QCOMPARE(row->role(), QAccessible::ListItem);
            QCOMPARE(row->text(QAccessible::Name), name);
            QCOMPARE(row->state().checked, name == u"German"_s);
            QCOMPARE(row->state().selected, name == u"German"_s);
            QCOMPARE(row->childCount(), 0); // the selection mark is part of the row, not an object of its own
        }

        m_app->languageProvider()->changeLanguage(u"de"_s);
        // The same interface as before the change is asked again: the name has to follow the
        // language while the screen is open.
        QCOMPARE(list->text(QAccessible::Name), u"Sprache auswählen"_s);
        m_app->languageProvider()->changeLanguage(u"en"_s);
    }

    void pressingARowChoosesItsLanguage()
    {
        LandPage *page = open(u"German"_s);
        const auto japanese =
            std::find(page->languages().begin(), page->languages().end(), LanguageChoice{u"ja-JP"_s, u"Japanese"_s});
        QVERIFY(japanese != page->languages().end());
        const auto index = std::distance(page->languages().begin(), japanese);
        // Row widgets are named by their place, counted from 0: the first is languageRow0.
        QAccessibleInterface *row =
            QAccessible::queryAccessibleInterface(page->findChild<QWidget *>(u"languageRow%1"_s.arg(index)));
        QVERIFY(row->actionInterface());
        QVERIFY(row->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        // This is how a screen reader presses the row; it must store and return the same as
        // _clickLanguageItem().
        row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(SharedPreUtils::getScanLanguage(), u"{\"langId\":\"ja-JP\",\"langName\":\"Japanese\"}"_s);
        QCOMPARE(QCoro::waitFor(*m_pending).value<LanguageChoice>(), (LanguageChoice{u"ja-JP"_s, u"Japanese"_s}));
    }

    void backReturnsNothingAndStoresNothing()
    {
        // Only the task that open() leaves in m_pending is needed here.
        LandPage *page = open(u"English"_s);
        Q_UNUSED(page);
        m_app->navigator()->pop();
        QVERIFY(!QCoro::waitFor(*m_pending).isValid());
        // A scan language never chosen reads as an empty string.
        QCOMPARE(SharedPreUtils::getScanLanguage(), QString());
    }

private:
    // Returns the pushed page once its rows are loaded. Without voices it lists the scan
    // languages. The page must not be used after the task in m_pending has finished.
    LandPage *open(const QString &selected, std::optional<Voices> voices = std::nullopt)
    {
        // The rows load after the first frame, and the screen logs when they are there.
        const auto loads = [this] { return test::todaysLogText(m_folder->path()).count(u"=====load sources:"_s); };
        // Counted before the push, since the day's log may already hold earlier loads: with none
        // before, the wait is for 1.
        const qsizetype loadsBefore = loads();
        auto *page = new LandPage(selected, std::move(voices));
        // push() below is evaluated before emplace() drops the old task, so without this the two
        // would overlap.
        m_pending.reset();
        m_pending.emplace(m_app->navigator()->push(page));
        // On failure QTRY_COMPARE leaves with a bare return, which does not compile in a function
        // returning a pointer; the lambda takes that return. The page is then returned all the
        // same, with the test marked as failed.
        [&] { QTRY_COMPARE(loads(), loadsBefore + 1); }();
        return page;
    }

    // Members are destroyed in reverse order, so the registry outlasts the folder and the app.
    test::RegistryScope m_registry;
    std::optional<QTemporaryDir> m_folder;
    std::optional<MyApp> m_app;
    std::optional<QCoro::Task<QVariant>> m_pending; // the open screen's result
};

// The Q_OBJECT class is defined in a source file, so moc's output has to be included after it.
QTEST_MAIN(TestLandPage)
#include "test_land_page.moc"
