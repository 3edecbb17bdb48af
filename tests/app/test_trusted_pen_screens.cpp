// The screens around the remembered pen: other pens are offered on the pairing screen and used only when the user says
// so, settings forget the pen, typing from an unconfirmed pen is asked for, and the typing choices are stored.
#include "fake_ble_central.h"
#include "fake_text_injector.h"
#include "fakes.h"
#include "my_app.h"
#include "navigation/navigator.h"
#include "open_home.h"
#include "page/ble_scan_page.h"
#include "page/home_page.h"
#include "page/set_page.h"
#include "registry_scope.h"
#include "screen_services.h"
#include "state/ble_state_provider.h"
#include "state/pen_link_owner.h"
#include "state/type_into_apps_provider.h"
#include "utils/ble/ble_helper.h"
#include "utils/ble/trusted_pen.h"
#include "utils/shared_pre_utils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace scrivio;

class TestTrustedPenScreens : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(m_folder.emplace().isValid());
        test::addScreenServices(m_registry, QDir(m_folder->path()));
        m_central = m_registry.add<platform::BleCentral>(std::make_shared<test::FakeBleCentral>());
        m_typing = m_registry.add<platform::TextInjector>(std::make_shared<test::FakeTextInjector>());
    }
    void cleanup() { m_app.reset(); }

    void anotherPenIsOfferedAndUsedOnlyWhenTheUserSaysSo_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("use it") << true;
        QTest::newRow("cancel") << false;
    }
    void anotherPenIsOfferedAndUsedOnlyWhenTheUserSaysSo()
    {
        QFETCH(bool, yes);
        TrustedPen::remember({u"AA:01"_s, u"Scrivio"_s, true});
        openHome();
        m_app->findChild<QPushButton *>(u"connectButton"_s)->click();
        QTRY_VERIFY(qobject_cast<BleScanPage *>(m_app->navigator()->top()));
        m_central->advertise(u"BB:02"_s, u"Scrivio"_s, true);
        QTRY_VERIFY(m_app->findChild<QWidget *>(u"otherPen0"_s));
        QVERIFY(m_central->connects.isEmpty()); // never connected by itself
        auto *row = m_app->findChild<QWidget *>(u"otherPen0"_s);
        QCOMPARE(row->accessibleName(), u"Another pen: Scrivio, paired (BB:02)"_s);

        QTest::keyClick(row, Qt::Key_Space);
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = m_app->findChild<QDialog *>(u"useThisPenDialog"_s)));
        QCOMPARE(dialog->accessibleName(), u"Use this pen instead? Scrivio (BB:02)"_s);
        yes ? dialog->accept() : dialog->reject();
        if (yes) {
            QTRY_COMPARE(m_central->connects, QStringList{u"BB:02"_s});
            QCOMPARE(TrustedPen::load(), (TrustedPen{u"BB:02"_s, u"Scrivio"_s, true}));
        } else {
            QTest::qWait(20);
            QVERIFY(m_central->connects.isEmpty());
            QCOMPARE(TrustedPen::load(), (TrustedPen{u"AA:01"_s, u"Scrivio"_s, true}));
        }
    }

    void settingsForgetTheRememberedPen()
    {
        TrustedPen::remember({u"AA:01"_s, u"Scrivio"_s, false});
        openHome();
        m_app->navigator()->push(new setPage);
        auto *forget = m_app->findChild<QWidget *>(u"forgetPenEntry"_s);
        QTRY_VERIFY(forget->isVisible());
        QCOMPARE(forget->accessibleName(), u"Forget this pen: Scrivio (AA:01)"_s);
        QTest::keyClick(forget, Qt::Key_Space);
        QVERIFY(!TrustedPen::load());
        QCOMPARE(SharedPreUtils::getTrustedPen(), QString());
        QVERIFY(!forget->isVisible());
    }

    void theTypingChoicesAreStored()
    {
        openHome();
        m_app->navigator()->push(new setPage);
        auto *afterScan = m_app->findChild<QComboBox *>(u"typeAfterScan"_s);
        auto *lineBreaks = m_app->findChild<QCheckBox *>(u"typeLineBreaks"_s);
        QTRY_VERIFY(afterScan->isVisible());
        QCOMPARE(afterScan->currentText(), u"Nothing"_s); // nothing is pressed for the user
        QCOMPARE(afterScan->accessibleName(), u"After each typed scan"_s);
        QVERIFY(!lineBreaks->isChecked());
        afterScan->setFocus();
        QTest::keyClick(afterScan, Qt::Key_Down);
        QTest::keyClick(afterScan, Qt::Key_Down);
        QCOMPARE(SharedPreUtils::getTypeAfterScan(), u"enter"_s);
        lineBreaks->click();
        QCOMPARE(SharedPreUtils::getTypeLineBreaks(), true);
    }

    void typingFromAnUnconfirmedPenIsAskedFor_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void typingFromAnUnconfirmedPenIsAskedFor()
    {
        QFETCH(bool, yes);
        TrustedPen::remember({u"AA:01"_s, u"Scrivio"_s, false});
        SharedPreUtils::setTypeIntoApps(true);
        openHome();
        auto *typing = m_app->typeIntoAppsProvider();
        emit typing->confirmationWanted(u"Scrivio"_s, u"AA:01"_s);
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = m_app->findChild<QDialog *>(u"typeFromPenDialog"_s)));
        QCOMPARE(dialog->accessibleName(), u"Type scans from Scrivio (AA:01)?"_s);
        yes ? dialog->accept() : dialog->reject();
        QTRY_VERIFY(!m_app->findChild<QDialog *>(u"typeFromPenDialog"_s));
        QCOMPARE(TrustedPen::load()->confirmed, yes);
    }

private:
    void openHome() { test::openHome(m_app); }

    test::RegistryScope m_registry;
    std::optional<QTemporaryDir> m_folder;
    std::shared_ptr<test::FakeBleCentral> m_central;
    std::shared_ptr<test::FakeTextInjector> m_typing;
    std::optional<MyApp> m_app;
};

QTEST_MAIN(TestTrustedPenScreens)
#include "test_trusted_pen_screens.moc"
