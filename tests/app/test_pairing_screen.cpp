#include "fakes.h"
#include "l10n/s.h"
#include "my_app.h"
#include "navigation/navigator.h"
#include "page/ble_scan_page.h"
#include "page/my_frame_widget.h"
#include "registry_scope.h"
#include "screen_services.h"
#include "state/ble_state_provider.h"
#include "state/language_provider.h"

#include <QAccessible>
#include <QApplication>
#include <QPixmapCache>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace scrivio;

namespace {

// Where the window's focus is as each toast shows.
class ToastWatcher : public QObject {
public:
    explicit ToastWatcher(QWidget *window)
        : m_window(window)
    {
        qApp->installEventFilter(this);
    }
    ~ToastWatcher() override { qApp->removeEventFilter(this); }
    QList<QWidget *> focusWhenShown;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == u"toast"_s) {
            focusWhenShown.append(m_window->focusWidget());
        }
        return false;
    }

private:
    QWidget *m_window;
};

} // namespace

class TestPairingScreen : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(m_folder.emplace().isValid());
        test::addScreenServices(m_registry, QDir(m_folder->path()));
        m_app.emplace(AppOptions{1h});
        m_app->show();
        m_app->navigator()->push(new BleScanPage);
        m_animation = m_app->navigator()->top()->findChild<MyFrameWidget *>();
        QVERIFY(m_animation);
    }
    void cleanup()
    {
        m_app.reset();
        S::load(u"en"_s);
    }

    void theScreenReadsFromTopToBottom()
    {
        QStringList read;
        std::function<void(QAccessibleInterface *)> readOn = [&](QAccessibleInterface *accessible) {
            if (accessible->role() == QAccessible::StaticText || accessible->role() == QAccessible::Animation)
                read.append(accessible->text(QAccessible::Name));
            for (int index = 0; index < accessible->childCount(); ++index)
                readOn(accessible->child(index));
        };
        readOn(QAccessible::queryAccessibleInterface(m_app->navigator()->top()));
        const S &texts = S::current();
        QCOMPARE(read,
                 (QStringList{texts.text_ble_connect(), texts.text_scan_scanpan(), texts.text_scan_scanpan(),
                              texts.text_scan_for_pc()}));
    }

    void theSearchIsABusyAnimationNamedInTheInterfaceLanguage()
    {
        QAccessibleInterface *animation = QAccessible::queryAccessibleInterface(m_animation);
        QCOMPARE(animation->role(), QAccessible::Animation);
        QVERIFY(animation->state().busy);
        QCOMPARE(animation->text(QAccessible::Name), u"Searching for nearby scanners..."_s);
        m_app->languageProvider()->changeLanguage(u"de"_s);
        QCOMPARE(animation->text(QAccessible::Name), u"Suche nach Scannern in der Nähe..."_s);
    }

    void theOutcomeIsToldAsTheSearchEnds_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("told");
        QTest::newRow("connected") << int(BLEStateProvider::Connected) << u"Connected"_s;
        QTest::newRow("failed") << int(BLEStateProvider::NotConnected)
                                << u"Bluetooth connection failed, please try again later"_s;
    }
    void theOutcomeIsToldAsTheSearchEnds()
    {
        QFETCH(int, outcome);
        QFETCH(QString, told);
        m_app->bleStateProvider()->updateState(BLEStateProvider::State(outcome));
        QVERIFY(!qobject_cast<BleScanPage *>(m_app->navigator()->top()));
        // The screen is on its way out: its animation still answers.
        QVERIFY(m_animation);
        QAccessibleInterface *animation = QAccessible::queryAccessibleInterface(m_animation);
        QCOMPARE(animation->text(QAccessible::Description), told);
        QVERIFY(!animation->state().busy);
    }

    void aFailedSearchIsToldOnceTheFocusIsBackOnItsOpener()
    {
        // A screen reader speaks both, in order: the toast after the returning focus is heard
        // whole, where the focus after the toast would cut it off.
        m_app->navigator()->pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto *opener = new QPushButton(u"Connect"_s, m_app->navigator()->top());
        opener->show();
        opener->setFocus();
        m_app->navigator()->push(new BleScanPage);
        QVERIFY(m_app->focusWidget() != opener);
        ToastWatcher watcher(&*m_app);
        m_app->bleStateProvider()->updateState(BLEStateProvider::NotConnected);
        QCOMPARE(watcher.focusWhenShown, QList<QWidget *>{opener});
    }

    void theSearchDrawsTheFrameItIsAtAndKeepsNoneOnceClosed()
    {
        // In frames 6 to 18 the light (80 of the track's 300 units, from frame * 380 / 24 - 80)
        // is wholly on the track.
        m_app->resize(900, 600);
        QTRY_VERIFY(m_animation->width() > 600);
        QTRY_VERIFY(m_animation->frame() >= 6 && m_animation->frame() <= 18);
        const int frame = m_animation->frame();
        const QImage drawn = m_animation->grab().toImage();
        QList<int> lit;
        for (int x = 0; x < drawn.width(); ++x) {
            if (drawn.pixelColor(x, drawn.height() / 2) == QColor(0x6750A4))
                lit.append(x);
        }
        QVERIFY(!lit.isEmpty());
        const double unit = drawn.width() / 300.0;
        const double middle = (lit.first() + lit.last()) / 2.0;
        const int lightMiddle = frame * 380 / 24 - 40; // as the frames are drawn, in whole units
        QVERIFY2(std::abs(middle / unit - lightMiddle) < 4,
                 qPrintable(u"frame %1 drawn with its light at %2 of 300"_s.arg(frame).arg(middle / unit)));

        m_app->navigator()->pop();
        for (int index = 0; index < MyFrameWidget::kFrames; ++index) {
            QPixmap kept;
            QVERIFY(!QPixmapCache::find(u"assets/images/ic_ble_loading_%1.png"_s.arg(index), &kept));
        }
    }

private:
    test::RegistryScope m_registry;
    std::optional<QTemporaryDir> m_folder;
    std::optional<MyApp> m_app;
    QPointer<MyFrameWidget> m_animation;
};

QTEST_MAIN(TestPairingScreen)
#include "test_pairing_screen.moc"
