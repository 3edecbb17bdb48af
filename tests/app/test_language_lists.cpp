/*
 * Sends real key clicks to the language lists in a low window and checks where the focus lands,
 * whether the focused row is scrolled into view, and that a key on a row chooses it. The _data
 * slots name a screen and its current choice; open() turns these into a pushed page with its rows
 * laid out, and rowNamed() finds a row by its accessible name. The focus arrives some time after
 * the page does, so each test waits for it before pressing a key. The result of a choice is
 * awaited through m_pending.
 */
#include "l10n/interface_languages.h"
#include "l10n/s.h"
#include "my_app.h"
#include "navigation/navigator.h"
#include "page/land_page.h"
#include "page/setland_page.h"
#include "registry_scope.h"
#include "screen_services.h"
#include "state/language_provider.h"
#include "utils/shared_pre_utils.h"
#include "widgets/row_list.h"
#include "widgets/tap_row.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace scrivio;

namespace {

// Rows are named after language and voice, so the tests ask for "English Zira" or "Chinese
// (Simplified) Huihui", not for these names.
const QList<platform::TtsVoice> kVoices{
    {u"Zira Desktop"_s, u"en-US"_s}, {u"Huihui"_s, u"zh"_s}, {u"Tracy-network"_s, u"zh-Hant-HK"_s}};

// Whether all of widget is in view: inside each of the widgets it sits in.
bool wholeInView(const QWidget *widget)
{
    // Climbs from parent to parent up to the window, and one level that cuts the widget off is
    // enough for false: a row 40 high at y 390 in a viewport 400 high would end at 430. Visibility
    // is not asked for, so a hidden widget can pass.
    for (const QWidget *level = widget; !level->isWindow() && level->parentWidget();) {
        level = level->parentWidget();
        if (!level->rect().contains(QRect(widget->mapTo(level, QPoint(0, 0)), widget->size())))
            return false;
    }
    return true;
}

} // namespace

// The three lists of languages (the scan language, the read voice, the interface language), as
// the keyboard and a screen reader go through them.
class TestLanguageLists : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(m_folder.emplace().isValid());
        test::addScreenServices(m_registry, QDir(m_folder->path()));
        m_app.emplace(AppOptions{1h});
        // Too low for all the scan languages at once.
        m_app->resize(400, 420);
        m_app->show();
        // Active, not merely exposed: QApplication::focusWidget() has nothing to give while no
        // window of the application is active.
        QVERIFY(QTest::qWaitForWindowActive(&*m_app));
        // The launch screen, once drawn, stores the default select language: that write to disk
        // is over before a test starts.
        QTRY_VERIFY(!SharedPreUtils::getSelectLanguage().value_or(QString()).isEmpty());
    }
    void cleanup()
    {
        m_pending.reset();
        m_app.reset();
        // Some tests switch the interface language; the next one looks for English row names
        // again.
        S::load(u"en"_s);
    }

    void aListOpensOnItsCurrentChoiceInView_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("focused");
        QTest::newRow("scan languages") << u"scan languages"_s << u"German"_s << u"German"_s;
        // This row starts out below the visible part, so the list has to scroll to it by itself.
        QTest::newRow("scan languages: the last") << u"scan languages"_s << u"Spanish"_s << u"Spanish"_s;
        // An empty choice matches no row, and the focus then falls on the first one. This is the
        // one case where choice and focused differ.
        QTest::newRow("scan languages: none chosen yet")
            << u"scan languages"_s << QString() << u"Chinese (Simplified)"_s;
        QTest::newRow("read voices") << u"read voices"_s << u"English Zira"_s << u"English Zira"_s;
        QTest::newRow("interface languages") << u"interface languages"_s << u"Deutsch"_s << u"Deutsch"_s;
        QTest::newRow("interface languages: the last") << u"interface languages"_s << u"Español"_s << u"Español"_s;
    }
    void aListOpensOnItsCurrentChoiceInView()
    {
        QFETCH(QString, screen);
        QFETCH(QString, choice);
        QFETCH(QString, focused);
        Page *page = open(screen, choice);
        // open() cannot fail the test itself; it returns null, which has to be caught before the
        // page is used.
        QVERIFY(page);
        TapRow *row = rowNamed(page, focused);
        QVERIFY(row);
        QTRY_COMPARE(QApplication::focusWidget(), row);
        // Retried as well, since the scrolling may come after the focus.
        QTRY_VERIFY(wholeInView(row));
    }

    void tabStopsOnceInTheListAtTheRowLastFocused_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("choice");
        // The row directly under choice, where one press of Down must lead.
        QTest::addColumn<QString>("below");
        QTest::newRow("scan languages") << u"scan languages"_s << u"German"_s << u"Italian"_s;
        QTest::newRow("read voices") << u"read voices"_s << u"Chinese (Simplified) Huihui"_s
                                     << u"Chinese (Traditional, Hong Kong) Tracy"_s;
        QTest::newRow("interface languages") << u"interface languages"_s << u"Deutsch"_s << u"Français"_s;
    }
    void tabStopsOnceInTheListAtTheRowLastFocused()
    {
        QFETCH(QString, screen);
        QFETCH(QString, choice);
        QFETCH(QString, below);
        Page *page = open(screen, choice);
        QVERIFY(page);
        auto *back = page->findChild<QToolButton *>(u"backButton"_s);
        TapRow *current = rowNamed(page, choice);
        // press() sends its key to whichever widget has the focus, so the row must have it before
        // the first key.
        QTRY_COMPARE(QApplication::focusWidget(), current);

        // Looks the focus widget up anew for each key and returns the one that has the focus
        // afterwards, so every comparison below checks one step of the walk.
        const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
            return QApplication::focusWidget();
        };
        QCOMPARE(press(Qt::Key_Tab), back); // out of the list, round to the back arrow
        QCOMPARE(press(Qt::Key_Tab), current);
        // Down moves the focus and with it the row at which Tab enters the list from now on.
        QCOMPARE(press(Qt::Key_Down), rowNamed(page, below));
        QCOMPARE(press(Qt::Key_Tab), back);
        // Coming back from the other side leads to the row last focused, not to the current
        // choice.
        QCOMPARE(press(Qt::Key_Backtab, Qt::ShiftModifier), rowNamed(page, below));
        // One more step back leaves the list instead of going to the row above: the whole list is
        // a single tab stop.
        QCOMPARE(press(Qt::Key_Backtab, Qt::ShiftModifier), back);
    }

    void keysMoveThroughTheLongListKeepingTheFocusInView()
    {
        Page *page = open(u"scan languages"_s, QString());
        QVERIFY(page);
        const QList<TapRow *> rows = page->findChild<RowList *>()->rows();
        QTRY_COMPARE(QApplication::focusWidget(), rows.first());
        // Counted while the list stands at its top, so the count is also the index of the first
        // row not wholly in view: with 7 in view, rows 0 to 6 are, and Page Down must reach row 7.
        const auto inView = qsizetype(std::count_if(rows.begin(), rows.end(), wholeInView));
        // With one row in view Page Down could not be told from Down, and with all of them in view
        // rows.at(inView) would be out of range.
        QVERIFY2(inView > 1 && inView < rows.size(), qPrintable(QString::number(inView)));

        const auto press = [](Qt::Key key) {
            QTest::keyClick(QApplication::focusWidget(), key);
            return QApplication::focusWidget();
        };
        QCOMPARE(press(Qt::Key_PageDown), rows.at(inView));
        QVERIFY(wholeInView(rows.at(inView)));
        QCOMPARE(press(Qt::Key_End), rows.last());
        QVERIFY(wholeInView(rows.last()));
        QCOMPARE(press(Qt::Key_Up), rows.at(rows.size() - 2));
        QCOMPARE(press(Qt::Key_Home), rows.first());
        QVERIFY(wholeInView(rows.first()));
    }

    void aKeyOnTheFocusedRowChoosesItAsATapDoes_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("key");
        // What is stored for the row under choice, since the test presses Down before the key.
        QTest::addColumn<QString>("stored");
        QTest::newRow("scan languages, Return") << u"scan languages"_s << u"German"_s << int(Qt::Key_Return)
                                                << u"{\"langId\":\"it-IT\",\"langName\":\"Italian\"}"_s;
        QTest::newRow("interface languages, Space")
            << u"interface languages"_s << u"English"_s << int(Qt::Key_Space) << u"ja"_s;
    }
    void aKeyOnTheFocusedRowChoosesItAsATapDoes()
    {
        QFETCH(QString, screen);
        QFETCH(QString, choice);
        QFETCH(int, key);
        QFETCH(QString, stored);
        Page *page = open(screen, choice);
        QVERIFY(page);
        QTRY_COMPARE(QApplication::focusWidget(), rowNamed(page, choice));
        // Moves off the current choice first, so that the stored value shows the key acted on the
        // focused row.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        // Waits until the screen has returned; the settings are read only after that.
        QVERIFY(QCoro::waitFor(*m_pending).isValid());
        if (screen == u"interface languages"_s) {
            // The interface language is stored as a bare code, not as JSON, and must also be in
            // force in the running app.
            QCOMPARE(SharedPreUtils::getAppLanguage(), stored);
            QCOMPARE(m_app->languageProvider()->locale(), stored);
        } else {
            QCOMPARE(SharedPreUtils::getScanLanguage(), stored);
        }
    }

private:
    // Pushes the list screen with choice as its current choice, once its rows are shown and laid
    // out.
    Page *open(const QString &screen, const QString &choice)
    {
        // Stays null when no interface language has the name choice; null is also returned when
        // the rows are not laid out in time.
        Page *page = nullptr;
        if (screen == u"interface languages"_s) {
            const auto &languages = interfaceLanguages();
            const auto language = std::find_if(languages.begin(), languages.end(),
                                               [&](const InterfaceLanguage &each) { return each.name == choice; });
            if (language == languages.end())
                return nullptr;
            // setlandPage is not told the choice, so the app's language is set to it before the
            // page is made.
            m_app->languageProvider()->changeLanguage(language->code);
            page = new setlandPage;
        } else {
            // Any screen name other than the two compared here opens the scan languages.
            page = new LandPage(choice, screen == u"read voices"_s ? std::optional(kVoices) : std::nullopt);
        }
        m_pending.emplace(m_app->navigator()->push(page));
        auto *list = page->findChild<RowList *>();
        // The last row stands for all of them. It is held against the list's own full area, not
        // the part in view, so rows still to be scrolled to count as laid out.
        const auto laidOut = [list] {
            return !list->rows().isEmpty() && list->rows().last()->isVisible()
                && list->rect().contains(list->rows().last()->geometry());
        };
        // list is tested first, because laidOut uses it unchecked.
        if (!list || !QTest::qWaitFor(laidOut))
            return nullptr;
        return page;
    }

    // Takes the first row whose accessible name is exactly name, or null if there is none. The
    // page must hold a RowList, which open() has made sure of.
    static TapRow *rowNamed(const Page *page, const QString &name)
    {
        const QList<TapRow *> rows = page->findChild<RowList *>()->rows();
        const auto row =
            std::find_if(rows.begin(), rows.end(), [&](const TapRow *each) { return each->accessibleName() == name; });
        return row != rows.end() ? *row : nullptr;
    }

    // Declared before the app, so it is destroyed after it.
    test::RegistryScope m_registry;
    std::optional<QTemporaryDir> m_folder;
    std::optional<MyApp> m_app;
    std::optional<QCoro::Task<QVariant>> m_pending; // the open screen's result
};

QTEST_MAIN(TestLanguageLists)
#include "test_language_lists.moc"
