#include "fake_text_injector.h"
#include "fakes.h"
#include "l10n/s.h"
#include "log_reader.h"
#include "registry_scope.h"
#include "services/qt_preference_store.h"
#include "state/type_into_apps_provider.h"
#include "utils/shared_pre_utils.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;
using namespace scrivio;
using Support = platform::TextInjector::Support;
using Reason = QString (*)(const S &);

Q_DECLARE_METATYPE(Support)

class TestTypeIntoApps : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(m_folder.emplace().isValid());
        m_registry.add<platform::DocumentsFolder>(std::make_shared<test::FakeDocumentsFolder>(m_folder->path()));
        openStore();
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
        m_typing->typeAnswer = false;
        provider.typeScan(u"lost"_s);
        m_typing->typeAnswer = true;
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
        // The scan under way ends; the others would land in Scrivio's own text again.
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
