#include "fake_text_injector.h"
#include "fakes.h"
#include "l10n/s.h"
#include "log_reader.h"
#include "registry_scope.h"
#include "services/qt_preference_store.h"
#include "state/type_into_apps_provider.h"
#include "utils/ble/trusted_pen.h"
#include "utils/shared_pre_utils.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QWindow>

using namespace Qt::StringLiterals;
using namespace scrivio;
using Support = platform::TextInjector::Support;
using Outcome = platform::TextInjector::Outcome;
using Reason = QString (*)(const S &);

Q_DECLARE_METATYPE(Support)
Q_DECLARE_METATYPE(std::optional<TrustedPen>)

class TestTypeIntoApps : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(m_folder.emplace().isValid());
        m_registry.add<platform::DocumentsFolder>(std::make_shared<test::FakeDocumentsFolder>(m_folder->path()));
        openStore();
        QVERIFY(TrustedPen::remember({u"AA:01"_s, u"Scrivio"_s, true}));
        m_typing = m_registry.add<platform::TextInjector>(std::make_shared<test::FakeTextInjector>());
    }

    void offUntilSwitchedOnAndRememberedUnderItsKey()
    {
        TypeIntoAppsProvider provider;
        QVERIFY(!provider.isOn());
        provider.typeScan(u"not typed"_s);
        QVERIFY(m_typing->events.isEmpty());

        QSignalSpy changed(&provider, &TypeIntoAppsProvider::changed);
        provider.setOn(true);
        QCOMPARE(changed.count(), 1);
        QVERIFY(settingsText().contains(u"key_type_into_apps=true"_s));
        openStore(); // a new run
        QVERIFY(TypeIntoAppsProvider().isOn());
        provider.setOn(false);
        QVERIFY(settingsText().contains(u"key_type_into_apps=false"_s));
        QVERIFY(!TypeIntoAppsProvider().isOn());
    }

    void scansAreTypedInOrderEachAfterThePreviousOneEnded()
    {
        TypeIntoAppsProvider provider;
        provider.setOn(true);
        m_typing->gate.hold();
        for (const QString &scan : {u"one"_s, u"two"_s, u"three"_s})
            provider.typeScan(scan);
        // The first is being typed; the others wait for it.
        QCOMPARE(m_typing->events, QStringList{u"start one"_s});
        m_typing->gate.open();
        QCOMPARE(m_typing->events,
                 (QStringList{u"start one"_s, u"end one"_s, u"start two"_s, u"end two"_s, u"start three"_s,
                              u"end three"_s}));
        provider.typeScan(u"four"_s);
        QCOMPARE(m_typing->typed().last(), u"four"_s);
    }

    void aFailedTypingIsLoggedAndTheNextScanIsStillTyped()
    {
        TypeIntoAppsProvider provider;
        provider.setOn(true);
        m_typing->typeAnswer = Outcome::Failed;
        provider.typeScan(u"lost"_s);
        m_typing->typeAnswer = Outcome::Typed;
        provider.typeScan(u"next"_s);
        QCOMPARE(m_typing->typed(), (QStringList{u"lost"_s, u"next"_s}));
        QVERIFY(logText().contains(u"  type into apps failed: lost"_s));
    }

    void switchedOffWaitingScansAreDropped()
    {
        TypeIntoAppsProvider provider;
        provider.setOn(true);
        m_typing->gate.hold();
        provider.typeScan(u"typing"_s);
        provider.typeScan(u"waiting"_s);
        provider.setOn(false);
        m_typing->gate.open();
        QCOMPARE(m_typing->typed(), QStringList{u"typing"_s});
    }

    void onlyPrintableTextIsTypedAsTheUserChose()
    {
        QVERIFY(SharedPreUtils::setTypeLineBreaks(true));
        QVERIFY(SharedPreUtils::setTypeAfterScan(u"tab"_s));
        TypeIntoAppsProvider provider;
        provider.setOn(true);
        provider.typeScan(u"a\x1b[2J\r\nb\0c"_s);
        provider.typeScan(u"\x08\x7f"_s); // nothing of it to type
        QCOMPARE(m_typing->events, (QStringList{u"start a[2J\nbc\t"_s, u"end a[2J\nbc\t"_s}));
    }

    void aScanTooLongToTypeIsKeptInTheTextOnly_data()
    {
        QTest::addColumn<QString>("scan");
        QTest::addColumn<QString>("afterScan");
        QTest::addColumn<bool>("typed");
        const QString longest(TypeIntoAppsProvider::kMaxTypedLength, u'a');
        QTest::newRow("at the bound") << longest << u"nothing"_s << true;
        QTest::newRow("over it") << longest + u"a"_s << u"nothing"_s << false;
        QTest::newRow("over it with what follows") << longest << u"space"_s << false;
        QTest::newRow("under it once the controls are left out")
            << longest + QString(8, u'\x1b') << u"nothing"_s << true;
    }
    void aScanTooLongToTypeIsKeptInTheTextOnly()
    {
        QFETCH(QString, scan);
        QFETCH(QString, afterScan);
        QFETCH(bool, typed);
        QVERIFY(SharedPreUtils::setTypeAfterScan(afterScan));
        TypeIntoAppsProvider provider;
        provider.setOn(true);
        provider.typeScan(scan);
        QCOMPARE(m_typing->typed().size(), typed ? 1 : 0);
        const QString toast = u"  show toast:"_s + S::current().text_scan_too_long_to_type();
        QCOMPARE(logText().count(toast), typed ? 0 : 1);
        QCOMPARE(logText().contains(u"  type into apps: scan too long to type: "_s), !typed);
        provider.typeScan(u"short"_s);
        QCOMPARE(m_typing->typed().last(), afterScan == u"space"_s ? u"short "_s : u"short"_s);
    }

    void aFullQueueDropsTheOldestWaitingScans()
    {
        TypeIntoAppsProvider provider;
        provider.setOn(true);
        m_typing->gate.hold();
        provider.typeScan(u"typing"_s);
        const int waiting = int(TypeIntoAppsProvider::kMaxWaitingScans) + 3;
        for (int scan = 0; scan < waiting; ++scan)
            provider.typeScan(u"waiting %1"_s.arg(scan));
        m_typing->gate.open();
        QStringList typed{u"typing"_s};
        for (int scan = 3; scan < waiting; ++scan)
            typed.append(u"waiting %1"_s.arg(scan));
        QCOMPARE(m_typing->typed(), typed);
        QCOMPARE(logText().count(u"  type into apps: queue full, oldest waiting scans dropped: 3"_s), 1);
    }

    void aStoppedTypingDropsTheWaitingScansWithOneToast()
    {
        TypeIntoAppsProvider provider;
        provider.setOn(true);
        m_typing->gate.hold();
        for (const QString &scan : {u"one"_s, u"two"_s, u"three"_s})
            provider.typeScan(scan);
        m_typing->typeAnswer = Outcome::Stopped;
        m_typing->gate.open();
        QCOMPARE(m_typing->events, (QStringList{u"start one"_s, u"end one"_s}));
        const QString toast = u"  show toast:"_s + S::current().text_typing_stopped();
        QCOMPARE(logText().count(toast), 1);
        // The next scan is a new run.
        m_typing->typeAnswer = Outcome::Typed;
        provider.typeScan(u"four"_s);
        QCOMPARE(m_typing->typed(), (QStringList{u"one"_s, u"four"_s}));
        QCOMPARE(logText().count(toast), 1);
    }

    void scrivioGettingTheFocusStopsTheTypingAtOnce_data()
    {
        QTest::addColumn<bool>("typing");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("focusWindow");
        QTest::addColumn<int>("stops");
        QTest::newRow("becomes active") << true << true << false << 1;
        QTest::newRow("a window of it gets the focus") << true << false << true << 1;
        QTest::newRow("nothing being typed") << false << true << true << 0;
        QTest::newRow("becomes inactive, its windows lose the focus") << true << false << false << 0;
    }
    void scrivioGettingTheFocusStopsTheTypingAtOnce()
    {
        QFETCH(bool, typing);
        QFETCH(bool, active);
        QFETCH(bool, focusWindow);
        QFETCH(int, stops);
        TypeIntoAppsProvider provider;
        provider.setOn(true);
        m_typing->gate.hold();
        if (typing)
            provider.typeScan(u"elsewhere"_s);
        QWindow window;
        emit qGuiApp->applicationStateChanged(active ? Qt::ApplicationActive : Qt::ApplicationInactive);
        emit qGuiApp->focusWindowChanged(focusWindow ? &window : nullptr);
        QCOMPARE(m_typing->stops, stops);
        m_typing->gate.open();
        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive); // after the run: nothing to stop
        QCOMPARE(m_typing->stops, stops);
    }

    void untilThePenIsConfirmedNothingIsTypedAndTheUserIsAskedOnce_data()
    {
        QTest::addColumn<std::optional<TrustedPen>>("pen");
        QTest::addColumn<bool>("switchedOnNow");
        QTest::addColumn<int>("askedBeforeAScan");
        QTest::addColumn<int>("askedAfter");
        const TrustedPen unconfirmed{u"BB:02"_s, u"Pen 2"_s, false};
        // Without a remembered pen there is no device to name: nothing is typed and nobody asked.
        QTest::newRow("no pen, stored on") << std::optional<TrustedPen>() << false << 0 << 0;
        QTest::newRow("no pen, switched on") << std::optional<TrustedPen>() << true << 0 << 0;
        QTest::newRow("unconfirmed pen, stored on") << std::optional(unconfirmed) << false << 0 << 1;
        QTest::newRow("unconfirmed pen, switched on") << std::optional(unconfirmed) << true << 1 << 1;
    }
    void untilThePenIsConfirmedNothingIsTypedAndTheUserIsAskedOnce()
    {
        QFETCH(std::optional<TrustedPen>, pen);
        QFETCH(bool, switchedOnNow);
        QFETCH(int, askedBeforeAScan);
        QFETCH(int, askedAfter);
        QVERIFY(pen ? TrustedPen::remember(*pen) : TrustedPen::forget());
        QVERIFY(SharedPreUtils::setTypeIntoApps(true)); // a settings file that says so confirms no pen
        TypeIntoAppsProvider provider;
        QSignalSpy asked(&provider, &TypeIntoAppsProvider::confirmationWanted);
        if (switchedOnNow)
            provider.setOn(true);
        QCOMPARE(asked.count(), askedBeforeAScan);
        provider.typeScan(u"one"_s);
        provider.typeScan(u"two"_s);
        QVERIFY(m_typing->events.isEmpty());
        QCOMPARE(asked.count(), askedAfter);
        if (pen)
            QCOMPARE(asked.first(), (QVariantList{pen->name, pen->id}));
    }

    void theAnswerDecidesFromTheNextScanOn_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void theAnswerDecidesFromTheNextScanOn()
    {
        QFETCH(bool, yes);
        QVERIFY(TrustedPen::remember({u"BB:02"_s, u"Pen 2"_s, false}));
        TypeIntoAppsProvider provider;
        QSignalSpy asked(&provider, &TypeIntoAppsProvider::confirmationWanted);
        provider.setOn(true);
        provider.typeScan(u"before the answer"_s);
        provider.answerConfirmation(yes);
        QCOMPARE(TrustedPen::load(), (TrustedPen{u"BB:02"_s, u"Pen 2"_s, yes}));
        provider.typeScan(u"after it"_s);
        provider.typeScan(u"later"_s);
        QCOMPARE(m_typing->typed(), yes ? (QStringList{u"after it"_s, u"later"_s}) : QStringList());
        QCOMPARE(asked.count(), 1);
        if (!yes) {
            // Switching typing on again is a new decision.
            provider.setOn(true);
            QCOMPARE(asked.count(), 2);
        }
    }

    void answeringYesConfirmsOnlyThePenAskedAbout()
    {
        QVERIFY(TrustedPen::remember({u"BB:02"_s, u"Pen 2"_s, false}));
        TypeIntoAppsProvider provider;
        QSignalSpy asked(&provider, &TypeIntoAppsProvider::confirmationWanted);
        provider.setOn(true);
        const TrustedPen other{u"CC:03"_s, u"Pen 3"_s, false};
        QVERIFY(TrustedPen::remember(other)); // while the question is open
        provider.answerConfirmation(true);
        QCOMPARE(TrustedPen::load(), other);
        provider.typeScan(u"from pen 3"_s);
        QVERIFY(m_typing->events.isEmpty());
        QCOMPARE(asked.count(), 2);
        QCOMPARE(asked.last(), (QVariantList{other.name, other.id}));
    }

    void nothingIsTypedWhileScrivioHasTheFocus()
    {
        // No window of this test program has had the focus yet.
        QCOMPARE(QGuiApplication::applicationState(), Qt::ApplicationInactive);
        TypeIntoAppsProvider provider;
        provider.setOn(true);
        m_typing->gate.hold();
        provider.typeScan(u"elsewhere"_s);
        provider.typeScan(u"waiting"_s);
        QWidget window;
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        provider.typeScan(u"into Scrivio"_s);
        m_typing->gate.open();
        // The scan under way is stopped; the others would land in Scrivio's own text again.
        QVERIFY(m_typing->stops > 0);
        QCOMPARE(m_typing->events, (QStringList{u"start elsewhere"_s, u"end elsewhere"_s}));
    }

    void whereTypingCannotWorkTheSwitchIsOffAndSaysWhyOnce_data()
    {
        QTest::addColumn<Support>("support");
        QTest::addColumn<Reason>("reason");
        QTest::newRow("Wayland") << Support::WaylandSession
                                 << Reason([](const S &s) { return s.text_type_into_apps_wayland(); });
        QTest::newRow("no libxdo") << Support::LibraryMissing
                                   << Reason([](const S &s) { return s.text_type_into_apps_no_library(); });
        QTest::newRow("no display") << Support::NoDisplay
                                    << Reason([](const S &s) { return s.text_type_into_apps_no_display(); });
    }
    void whereTypingCannotWorkTheSwitchIsOffAndSaysWhyOnce()
    {
        QFETCH(Support, support);
        QFETCH(Reason, reason);
        QVERIFY(SharedPreUtils::setTypeIntoApps(true));
        m_typing->supportAnswer = support;
        TypeIntoAppsProvider provider;
        QVERIFY(!provider.isOn());
        QCOMPARE(provider.unavailableReason(), reason(S::load(u"de"_s)));
        S::load(u"en"_s);
        QCOMPARE(provider.unavailableReason(), reason(S::current()));
        provider.tellIfUnavailable();
        provider.tellIfUnavailable();
        QCOMPARE(logText().count(u"  show toast:"_s + reason(S::current())), 1);
        provider.typeScan(u"kept in the text only"_s);
        QVERIFY(m_typing->events.isEmpty());
        // Stored on it stays, for a session where typing works.
        QCOMPARE(SharedPreUtils::getTypeIntoApps(), true);
    }

    void storedOffNothingIsToldAndWithoutAServiceNothingIsUnavailable()
    {
        m_typing->supportAnswer = Support::WaylandSession;
        TypeIntoAppsProvider provider;
        provider.tellIfUnavailable();
        QVERIFY(!logText().contains(u"show toast:"_s));
        ServiceRegistry::instance().remove<platform::TextInjector>();
        QCOMPARE(provider.support(), std::nullopt);
        QCOMPARE(provider.unavailableReason(), QString());
    }

private:
    void openStore()
    {
        m_registry.add<platform::PreferenceStore>(std::shared_ptr<platform::PreferenceStore>(
            QtPreferenceStore::openFile(m_folder->filePath(u"settings.ini"_s))));
    }
    QString settingsText() const
    {
        QFile file(m_folder->filePath(u"settings.ini"_s));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    QString logText() const { return test::todaysLogText(m_folder->path()); }

    test::RegistryScope m_registry;
    std::optional<QTemporaryDir> m_folder;
    std::shared_ptr<test::FakeTextInjector> m_typing;
};

QTEST_MAIN(TestTypeIntoApps)
#include "test_type_into_apps.moc"
