// What the program tells assistive technology: a notification that shows with the message, as
// a screen reader hears it; new scans among them, held back while the user types.
#include "l10n/s.h"
#include "my_app.h"
#include "registry_scope.h"
#include "screen_services.h"
#include "state/ble_result_provider.h"
#include "utils/ble/ble_helper.h"
#include "widgets/announcer.h"

#include <QAccessible>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace scrivio;

namespace {

// The notifications that show, with the name each carries as it shows: what a screen reader
// speaks.
class ShownNotifications : public QObject {
public:
    ShownNotifications() { qApp->installEventFilter(this); }
    ~ShownNotifications() override { qApp->removeEventFilter(this); }
    QStringList shown;
    std::function<void()> onShown;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(watched);
            if (accessible && accessible->role() == QAccessible::Notification)
                shown.append(accessible->text(QAccessible::Name));
            if (onShown)
                onShown();
        }
        return false;
    }
};

} // namespace

class TestAnnouncer : public QObject {
    Q_OBJECT
private slots:
    void aScanFromThePenIsAnnouncedOnceItIsInTheText()
    {
        test::RegistryScope registry;
        QTemporaryDir folder;
        test::addScreenServices(registry, QDir(folder.path()));
        MyApp app(AppOptions{1h});
        app.show();
        ShownNotifications notifications;
        QString textWhenAnnounced;
        notifications.onShown = [&] { textWhenAnnounced = app.bleResultProvider()->text(); };
        emit BLEHelper::INSTANCE.scanReceived(u"The quick brown fox."_s);
        QCOMPARE(notifications.shown, QStringList{u"New scan: The quick brown fox."_s});
        QVERIFY(textWhenAnnounced.contains(u"The quick brown fox."_s));
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(app.announcer());
        QVERIFY(!accessible->state().invisible);
        QCOMPARE(accessible->text(QAccessible::Name), u"New scan: The quick brown fox."_s);
        // Nothing to see or to tab to.
        QVERIFY(app.announcer()->width() <= 1 && app.announcer()->focusPolicy() == Qt::NoFocus);
    }

    void announcementsSayShortScansWholeAndLongOnesByTheirFirstWords_data()
    {
        QTest::addColumn<QString>("scan");
        QTest::addColumn<QString>("told");
        QTest::newRow("short, with its line breaks as spaces")
            << u"  Line one\nline two  "_s << u"New scan: Line one line two"_s;
        const QString words = u"word "_s.repeated(40);
        QTest::newRow("long: cut at a space") << words << u"New scan: "_s + words.left(119) + u'\u2026';
        const QString unbroken = u"x"_s.repeated(300);
        QTest::newRow("long without spaces") << unbroken << u"New scan: "_s + unbroken.left(120) + u'\u2026';
    }
    void announcementsSayShortScansWholeAndLongOnesByTheirFirstWords()
    {
        QFETCH(QString, scan);
        QFETCH(QString, told);
        QCOMPARE(Announcer::announcement(scan), told);
    }

    void theAnnouncementIsInTheInterfaceLanguage()
    {
        S::load(u"de"_s);
        const QString told = Announcer::announcement(u"Hallo."_s);
        S::load(u"en"_s);
        QCOMPARE(told, u"Neuer Scan: Hallo."_s);
    }

    void scansWaitWhileTheUserTypesAndAreToldTogetherAfterwards()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *editor = new QPlainTextEdit(&window);
        auto *button = new QPushButton(u"Button"_s, &window);
        layout->addWidget(editor);
        layout->addWidget(button);
        auto *announcer = new Announcer(&window, 300ms);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ShownNotifications notifications;

        // Keys on a button are no typing: a scan is told at once.
        QTest::keyClick(button, Qt::Key_A);
        announcer->scanArrived(u"First."_s);
        QCOMPARE(notifications.shown, QStringList{u"New scan: First."_s});

        // While the keys go on in the text field, nothing is said.
        notifications.shown.clear();
        QTest::keyClick(editor, Qt::Key_H);
        announcer->scanArrived(u"Second."_s);
        QTest::qWait(150);
        QTest::keyClick(editor, Qt::Key_I);
        announcer->scanArrived(u"Third."_s);
        QTest::qWait(200);
        QCOMPARE(notifications.shown, QStringList());
        // Once they have been quiet for a while, both at once, in order.
        QTRY_COMPARE(notifications.shown, QStringList{u"New scan: Second. New scan: Third."_s});
        QCOMPARE(editor->toPlainText(), u"hi"_s);

        // What the program announces itself is said at once, even while the keys go on.
        notifications.shown.clear();
        QTest::keyClick(editor, Qt::Key_A);
        announcer->announce(u"Paused"_s);
        QCOMPARE(notifications.shown, QStringList{u"Paused"_s});

        // A scan of nothing but spaces tells nothing.
        announcer->scanArrived(u"  \n"_s);
        QTest::qWait(400);
        QCOMPARE(notifications.shown, QStringList{u"Paused"_s});
    }
};

QTEST_MAIN(TestAnnouncer)
#include "test_announcer.moc"
