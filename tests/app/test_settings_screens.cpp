#include "fakes.h"
#include "l10n/s.h"
#include "log_reader.h"
#include "my_app.h"
#include "navigation/navigator.h"
#include "page/about_page.h"
#include "page/set_page.h"
#include "page/setland_page.h"
#include "registry_scope.h"
#include "scrivio/file_asset_bundle.h"
#include "services/build_app_info.h"
#include "services/qt_preference_store.h"
#include "state/language_provider.h"
#include "utils/file_utils.h"
#include "utils/shared_pre_utils.h"
#include "widgets/title_bar.h"
#include "widgets/toast_overlay.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace scrivio;

class TestSettingsScreens : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(m_folder.emplace().isValid());
        m_registry.add<platform::DocumentsFolder>(std::make_shared<test::FakeDocumentsFolder>(m_folder->path()));
        m_registry.add<platform::AssetBundle>(
            std::make_shared<FileAssetBundle>(QStringLiteral(SCRIVIO_TEST_ASSETS_ROOT)));
        m_registry.add<platform::PreferenceStore>(std::shared_ptr<platform::PreferenceStore>(
            QtPreferenceStore::openFile(m_folder->filePath(u"settings.ini"_s))));
        m_registry.add<platform::AppInfo>(std::make_shared<BuildAppInfo>());
        m_launcher = m_registry.add<platform::UrlLauncher>(std::make_shared<test::FakeUrlLauncher>());
        m_app.emplace(AppOptions{1h});
        m_app->show();
    }
    void cleanup()
    {
        m_app.reset();
        S::load(u"en"_s);
    }

    void theSettingsNameTheInterfaceLanguageInItsOwnLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::newRow("ja") << u"ja"_s << u"設定"_s << u"日本语"_s;
        QTest::newRow("de") << u"de"_s << u"Einstellungen"_s << u"Deutsch"_s;
        QTest::newRow("en") << u"en"_s << u"Settings"_s << u"English"_s;
    }
    void theSettingsNameTheInterfaceLanguageInItsOwnLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QString, title);
        QFETCH(QString, name);
        m_app->languageProvider()->changeLanguage(locale);
        auto *settings = new setPage;
        m_app->navigator()->push(settings);
        QCOMPARE(settings->findChild<QLabel *>(u"languageName"_s)->text(), name);
        QVERIFY(settings->findChild<TitleBar *>()->findChildren<QLabel *>().first()->text() == title);
        QCOMPARE(name.contains(QChar(0x8BED)), locale == u"ja"_s);
    }

    void choosingALanguageSwitchesStoresAndReturns()
    {
        auto *settings = new setPage;
        m_app->navigator()->push(settings);
        settings->openInterfaceLanguage();
        auto *languages = qobject_cast<setlandPage *>(m_app->navigator()->top());
        QVERIFY(languages);
        QCOMPARE(languages->currentLanguageName, u"English"_s);
        QSignalSpy changed(m_app->languageProvider(), &LanguageProvider::changed);
        languages->choose(4);
        QCOMPARE(m_app->languageProvider()->locale(), u"it"_s);
        QCOMPARE(SharedPreUtils::getAppLanguage(), u"it"_s);
        QCOMPARE(changed.count(), 1);
        QTRY_COMPARE(settings->findChild<QLabel *>(u"languageName"_s)->text(), u"Italiano"_s);
        QCOMPARE(m_app->navigator()->top(), settings);

        // The selected row again: still notifies, stores and closes.
        settings->openInterfaceLanguage();
        languages = qobject_cast<setlandPage *>(m_app->navigator()->top());
        QCOMPARE(languages->currentLanguageName, u"Italiano"_s);
        QCOMPARE(languages->findChildren<QLabel *>(u"selectedMarker"_s).size(), 1);
        languages->choose(4);
        QCOMPARE(changed.count(), 2);
        QTRY_COMPARE(m_app->navigator()->top(), settings);
    }

    void aLanguageThatCannotBeSavedIsToldOnce()
    {
        // A file where the settings folder should be: the store cannot save, even as root.
        QFile blocker(m_folder->filePath(u"blocked"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        m_registry.add<platform::PreferenceStore>(std::shared_ptr<platform::PreferenceStore>(
            QtPreferenceStore::openFile(m_folder->filePath(u"blocked/settings.ini"_s))));

        auto *settings = new setPage;
        m_app->navigator()->push(settings);
        for (int choice : {4, 1}) {
            settings->openInterfaceLanguage();
            auto *languages = qobject_cast<setlandPage *>(m_app->navigator()->top());
            QVERIFY(languages);
            languages->choose(choice);
            if (choice == 4) { // told in the language just chosen
                QVERIFY(m_app->overlay()->toast());
                QCOMPARE(m_app->overlay()->toast()->text(), u"Impossibile salvare le impostazioni"_s);
            }
            QTRY_COMPARE(m_app->navigator()->top(), settings);
        }
        const QString log = test::todaysLogText(m_folder->path());
        QCOMPARE(log.count(u"  write setting failed: key_locale: "_s), 2);
        QCOMPARE(log.count(u"  show toast:"_s), 1);
    }

    void theBackArrowIsDrawnInTheOnSurfaceColour()
    {
        auto *settings = new setPage;
        m_app->navigator()->push(settings);
        auto *back = settings->findChild<TitleBar *>()->findChild<QToolButton *>(u"backButton"_s);
        QVERIFY(back);
        // At the size of the rendered asset, so that the stroke has fully covered pixels.
        const QImage arrow = back->icon().pixmap(back->iconSize() * 3).toImage();
        const QColor onSurface(0x1D, 0x1B, 0x20);
        int covered = 0;
        for (int y = 0; y < arrow.height(); ++y) {
            for (int x = 0; x < arrow.width(); ++x) {
                const QColor pixel = arrow.pixelColor(x, y);
                if (pixel.alpha() < 255)
                    continue;
                QCOMPARE(pixel.rgb(), onSurface.rgb());
                ++covered;
            }
        }
        QVERIFY(covered > 0);
    }

    void backFromTheLanguageListChangesNothing()
    {
        auto *settings = new setPage;
        m_app->navigator()->push(settings);
        settings->openInterfaceLanguage();
        QSignalSpy changed(m_app->languageProvider(), &LanguageProvider::changed);
        m_app->navigator()->pop();
        QTRY_COMPARE(m_app->navigator()->top(), settings);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(SharedPreUtils::getAppLanguage(), u"en"_s);
        QCOMPARE(settings->findChild<QLabel *>(u"languageName"_s)->text(), u"English"_s);
    }

    void aboutShowsTheVersionAndOpensTheAgreementsOfTheAssetBundle()
    {
        auto *about = new aboutPage;
        m_app->navigator()->push(about);
        QCOMPARE(about->versionText, u"1.2.3"_s);
        QCOMPARE(about->findChild<QLabel *>(u"versionLine"_s)->text(), u"Version1.2.3"_s);

        // The assets as the build lays them out hold both agreements.
        QCoro::waitFor(about->_openAgreementPage(u"assets/agreement/user_agreement.html"_s));
        QCoro::waitFor(about->_openAgreementPage(u"assets/agreement/privacy_agreement.html"_s));
        const QDir assets(QStringLiteral(SCRIVIO_TEST_ASSETS_ROOT));
        QCOMPARE(m_launcher->launched,
                 (QList<QUrl>{QUrl::fromLocalFile(assets.filePath(u"assets/agreement/user_agreement.html"_s)),
                              QUrl::fromLocalFile(assets.filePath(u"assets/agreement/privacy_agreement.html"_s))}));
    }

    void theEndOfTheAssetNameChoosesTheAgreement_data()
    {
        QTest::addColumn<QString>("assetName");
        QTest::addColumn<QString>("file");
        QTest::newRow("privacy") << u"anything/privacy_agreement.html"_s << u"privacy_agreement.html"_s;
        QTest::newRow("user") << u"assets/agreement/user_agreement.html"_s << u"user_agreement.html"_s;
        QTest::newRow("any other name") << u"x.html"_s << u"user_agreement.html"_s;
        QTest::newRow("privacy not at the end") << u"privacy_agreement.html.old"_s << u"user_agreement.html"_s;
    }
    void theEndOfTheAssetNameChoosesTheAgreement()
    {
        QFETCH(QString, assetName);
        QFETCH(QString, file);
        m_registry.add<platform::AssetBundle>(std::make_shared<test::FakeAssetBundle>());
        const QString expected = QDir::toNativeSeparators(u"/fake-assets/assets/agreement/"_s + file);
        QCOMPARE(aboutPage::agreementPath(assetName), expected);

        // The fake bundle's files are not there: nothing is opened.
        aboutPage about;
        QCoro::waitFor(about._openAgreementPage(assetName));
        QVERIFY(m_launcher->launched.isEmpty());
        QVERIFY(test::todaysLogText(m_folder->path()).contains(u"open file path: "_s + expected + u" exist: false"_s));
    }

    void withoutAnAssetBundleNoAgreementOpens()
    {
        ServiceRegistry::instance().remove<platform::AssetBundle>();
        QCOMPARE(aboutPage::agreementPath(u"assets/agreement/user_agreement.html"_s), QString());
        aboutPage about;
        QCoro::waitFor(about._openAgreementPage(u"assets/agreement/user_agreement.html"_s));
        QVERIFY(m_launcher->launched.isEmpty());
        QVERIFY(test::todaysLogText(m_folder->path()).contains(u"open agreement failed: no asset bundle"_s));
    }

    void theWebSiteOpensThroughTheLauncher()
    {
        QVERIFY(QCoro::waitFor(FileUtils::openURL()));
        QCOMPARE(m_launcher->launched, QList<QUrl>{QUrl(S::current().text_url())});
        m_launcher->launchable = false;
        QVERIFY(!QCoro::waitFor(FileUtils::openURL()));
        QVERIFY(test::todaysLogText(m_folder->path()).contains(u"  open url failed:"_s + S::current().text_url()));
    }

private:
    test::RegistryScope m_registry;
    std::optional<QTemporaryDir> m_folder;
    std::shared_ptr<test::FakeUrlLauncher> m_launcher;
    std::optional<MyApp> m_app;
};

QTEST_MAIN(TestSettingsScreens)
#include "test_settings_screens.moc"
