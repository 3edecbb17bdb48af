#include "fakes.h"
#include "l10n/s.h"
#include "log_reader.h"
#include "my_app.h"
#include "navigation/navigator.h"
#include "page/about_page.h"
#include "page/reading_page.h"
#include "page/set_page.h"
#include "page/setland_page.h"
#include "registry_scope.h"
#include "screen_services.h"
#include "services/build_app_info.h"
#include "services/qt_preference_store.h"
#include "state/language_provider.h"
#include "state/reading_look.h"
#include "theme/app_theme.h"
#include "utils/file_utils.h"
#include "utils/shared_pre_utils.h"
#include "widgets/spaced_text_layout.h"
#include "widgets/title_bar.h"
#include "widgets/toast_overlay.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace scrivio;

class TestSettingsScreens : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(m_folder.emplace().isValid());
        test::addScreenServices(m_registry, QDir(m_folder->path()));
        m_registry.add<platform::AppInfo>(std::make_shared<BuildAppInfo>());
        m_launcher = m_registry.add<platform::UrlLauncher>(std::make_shared<test::FakeUrlLauncher>());
        m_app.emplace(AppOptions{1h});
        m_app->resize(1280, 720); // the program's window: every screen laid out at its size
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

    void everyControlHasARoleAndANameInTheInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QAccessible::Role>("role");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("german");
        QTest::newRow("settings: back") << u"settings"_s << u"backButton"_s << QAccessible::Button << u"Back"_s
                                        << u"Zurück"_s;
        QTest::newRow("settings: interface language")
            << u"settings"_s << u"interfaceLanguageEntry"_s << QAccessible::Button << u"Interface language English"_s
            << u"Sprache der Benutzeroberfläche Deutsch"_s;
        QTest::newRow("settings: about") << u"settings"_s << u"aboutEntry"_s << QAccessible::Button << u"About"_s
                                         << u"Info"_s;
        QTest::newRow("settings: reading")
            << u"settings"_s << u"readingEntry"_s << QAccessible::Button << u"Reading"_s << u"Lesen"_s;
        QTest::newRow("reading: preview")
            << u"reading"_s << u"readingPreview"_s << QAccessible::EditableText << u"Preview"_s << u"Vorschau"_s;
        QTest::newRow("interface language: back")
            << u"interface language"_s << u"backButton"_s << QAccessible::Button << u"Back"_s << u"Zurück"_s;
        QTest::newRow("interface language: list")
            << u"interface language"_s << u"interfaceLanguageList"_s << QAccessible::List << u"Interface language"_s
            << u"Sprache der Benutzeroberfläche"_s;
        QTest::newRow("interface language: a row") << u"interface language"_s << u"interfaceLanguage1"_s
                                                   << QAccessible::ListItem << u"日本语"_s << u"日本语"_s;
        QTest::newRow("about: back") << u"about"_s << u"backButton"_s << QAccessible::Button << u"Back"_s
                                     << u"Zurück"_s;
        QTest::newRow("about: user agreement")
            << u"about"_s << u"userAgreement"_s << QAccessible::Link << u"User Agreement"_s << u"Nutzungsbedingungen"_s;
        QTest::newRow("about: privacy policy") << u"about"_s << u"privacyPolicy"_s << QAccessible::Link
                                               << u"Privacy Policy"_s << u"Datenschutzrichtlinien"_s;
    }
    void everyControlHasARoleAndANameInTheInterfaceLanguage()
    {
        QFETCH(QString, screen);
        QFETCH(QString, control);
        QFETCH(QAccessible::Role, role);
        QFETCH(QString, english);
        QFETCH(QString, german);
        auto *widget = open(screen)->findChild<QWidget *>(control);
        QVERIFY(widget);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        QCOMPARE(accessible->role(), role);
        QCOMPARE(accessible->text(QAccessible::Name), english);
        if (control == u"backButton"_s)
            QCOMPARE(widget->toolTip(), english);

        m_app->languageProvider()->changeLanguage(u"de"_s);
        QCOMPARE(accessible->text(QAccessible::Name), german);
        if (control == u"backButton"_s)
            QCOMPARE(widget->toolTip(), german);
    }

    void tabGoesDownTheScreenShowingTheFocus_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QStringList>("controls");
        QTest::newRow("settings") << u"settings"_s
                                  << QStringList{u"backButton"_s, u"readingEntry"_s, u"interfaceLanguageEntry"_s,
                                                 u"aboutEntry"_s};
        QTest::newRow("reading") << u"reading"_s << QStringList{u"backButton"_s,         u"readingTextSize"_s,
                                                                u"readingFont"_s,        u"readingLetterSpacing"_s,
                                                                u"readingLineSpacing"_s, u"readingLineWidth"_s,
                                                                u"readingTheme"_s,       u"readingMark"_s,
                                                                u"readingLineFocus"_s,   u"readingPreview"_s};
        // The list opens on its current choice and is one stop.
        QTest::newRow("interface language")
            << u"interface language"_s
            << QStringList{u"interfaceLanguage0"_s, u"backButton"_s, u"interfaceLanguage0"_s};
        QTest::newRow("about") << u"about"_s
                               << QStringList{u"backButton"_s, u"webSite"_s, u"userAgreement"_s, u"privacyPolicy"_s};
    }
    void tabGoesDownTheScreenShowingTheFocus()
    {
        QFETCH(QString, screen);
        QFETCH(QStringList, controls);
        QVERIFY(QTest::qWaitForWindowActive(&*m_app));
        Page *page = open(screen);
        // The screen opens with the focus on its first control.
        QCOMPARE(QApplication::focusWidget(), page->findChild<QWidget *>(controls.first()));
        QWidget *previous = nullptr;
        for (const QString &name : controls) {
            auto *control = page->findChild<QWidget *>(name);
            if (previous) {
                QVERIFY2(!showsFocusRing(control), qPrintable(name));
                QTest::keyClick(previous, Qt::Key_Tab);
            }
            QCOMPARE(QApplication::focusWidget(), control);
            QVERIFY2(showsFocusRing(control), qPrintable(name));
            previous = control;
        }
    }

    void theCurrentInterfaceLanguageIsCheckedAndPressingAnotherChoosesIt()
    {
        auto *settings = qobject_cast<setPage *>(open(u"settings"_s));
        settings->openInterfaceLanguage();
        auto *languages = qobject_cast<setlandPage *>(m_app->navigator()->top());
        QVERIFY(languages);
        for (int position = 0; position < 6; ++position) {
            const QAccessible::State state =
                QAccessible::queryAccessibleInterface(
                    languages->findChild<QWidget *>(u"interfaceLanguage%1"_s.arg(position)))
                    ->state();
            QCOMPARE(state.checked, position == 0);
            QCOMPARE(state.selected, position == 0);
        }

        QAccessibleInterface *italian =
            QAccessible::queryAccessibleInterface(languages->findChild<QWidget *>(u"interfaceLanguage4"_s));
        italian->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(m_app->languageProvider()->locale(), u"it"_s);
        QCOMPARE(SharedPreUtils::getAppLanguage(), u"it"_s);
        QTRY_COMPARE(m_app->navigator()->top(), settings);
        QCOMPARE(settings->findChild<QLabel *>(u"languageName"_s)->text(), u"Italiano"_s);
        QCOMPARE(QAccessible::queryAccessibleInterface(settings->findChild<QWidget *>(u"interfaceLanguageEntry"_s))
                     ->text(QAccessible::Name),
                 u"Lingua dell'interfaccia Italiano"_s);
    }

    // The Reading screen's choices take effect on the text area at once, are remembered, and
    // the preview shows them; the interface's size and font are the first choices.
    void theReadingScreenChangesTheTextsLook()
    {
        Page *reading = open(u"reading"_s);
        auto *size = reading->findChild<QComboBox *>(u"readingTextSize"_s);
        auto *family = reading->findChild<QComboBox *>(u"readingFont"_s);
        auto *preview = reading->findChild<QPlainTextEdit *>(u"readingPreview"_s);
        const QFont interfaceFont = preview->font();
        // A list box is named by its label (Qt on Linux names it by its value and relates the label).
        for (const auto &[list, name] : {std::pair{size, S::current().text_reading_text_size()},
                                         std::pair{family, S::current().text_reading_font()}}) {
            QCOMPARE(list->accessibleName(), name);
            const auto labels = QAccessible::queryAccessibleInterface(list)->relations(QAccessible::Label);
            QVERIFY(!labels.isEmpty());
            QCOMPARE(labels.first().first->text(QAccessible::Name), name);
        }
        QCOMPARE(size->currentIndex(), 0);
        QCOMPARE(family->currentIndex(), 0);
        QCOMPARE(preview->toPlainText(), S::current().text_reading_preview_text());
        const int index = size->findText(u"24 pt"_s);
        QVERIFY(index > 0);
        size->setCurrentIndex(index);
        emit size->activated(index);
        QCOMPARE(m_app->readingLook()->textSize(), 24.0);
        QCOMPARE(preview->font().pointSizeF(), 24.0);
        QCOMPARE(SharedPreUtils::getReadingTextSize(), 24.0);
        size->setCurrentIndex(0);
        emit size->activated(0);
        QCOMPARE(preview->font(), interfaceFont);

        // Wide letters, and a column of about 70 characters in the middle of the preview.
        auto *spacing = reading->findChild<QComboBox *>(u"readingLetterSpacing"_s);
        auto *width = reading->findChild<QComboBox *>(u"readingLineWidth"_s);
        spacing->setCurrentIndex(1);
        emit spacing->activated(1);
        QCOMPARE(preview->font().letterSpacing(), ReadingLook::kWideLetterSpacing);
        QCOMPARE(SharedPreUtils::getReadingLetterSpacingWide(), true);
        const int index70 = width->findText(S::current().text_reading_characters(70));
        width->setCurrentIndex(index70);
        emit width->activated(index70);
        QCOMPARE(m_app->readingLook()->lineWidth(), 70);
        QCOMPARE(SharedPreUtils::getReadingLineWidth(), 70);
        const QRect column = preview->viewport()->geometry();
        QVERIFY2(column.left() > 0 && qAbs(column.left() - (preview->width() - column.right() - 1)) <= 2,
                 qPrintable(u"%1 %2 %3"_s.arg(column.left()).arg(column.right()).arg(preview->width())));
        QVERIFY(column.width() < preview->width() - 100);

        // Lines twice their height apart.
        auto *lineSpacing = reading->findChild<QComboBox *>(u"readingLineSpacing"_s);
        QCOMPARE(lineSpacing->accessibleName(), S::current().text_reading_line_spacing());
        QCOMPARE(lineSpacing->currentIndex(), 0);
        lineSpacing->setCurrentIndex(2);
        emit lineSpacing->activated(2);
        QCOMPARE(m_app->readingLook()->lineSpacing(), 2.0);
        QCOMPARE(SharedPreUtils::getReadingLineSpacing(), 2.0);
        const auto *layout = qobject_cast<const SpacedTextLayout *>(preview->document()->documentLayout());
        QVERIFY(layout);
        QCOMPARE(layout->lineSpacing(), 2.0);

        // The program's own reading fonts are offered first.
        const int andika = family->findText(u"Andika"_s);
        if (andika < 0)
            QSKIP("Andika is not among the fonts (fonts-sil-andika)");
        QVERIFY2(andika <= 2, "the program's reading fonts come first");
        family->setCurrentIndex(andika);
        emit family->activated(andika);
        QCOMPARE(m_app->readingLook()->fontFamily(), u"Andika"_s);
        QCOMPARE(QFontInfo(preview->font()).family(), u"Andika"_s);
        QCOMPARE(SharedPreUtils::getReadingFont(), u"Andika"_s);
    }

    // The colours chosen on the Reading screen go on the whole program at once, the screen's own
    // included, and are remembered; the list offers every theme, named.
    void theReadingScreenChangesTheColours()
    {
        Page *reading = open(u"reading"_s);
        auto *theme = reading->findChild<QComboBox *>(u"readingTheme"_s);
        QCOMPARE(theme->accessibleName(), S::current().text_reading_theme());
        QCOMPARE(theme->count(), int(std::size(kColorThemes)));
        QCOMPARE(theme->currentText(), S::current().text_reading_theme_light());
        const int dark = theme->findText(S::current().text_reading_theme_dark());
        theme->setCurrentIndex(dark);
        emit theme->activated(dark);
        QCOMPARE(SharedPreUtils::getReadingTheme(), u"dark"_s);
        QCOMPARE(reading->palette().color(QPalette::WindowText), themeColors(ColorTheme::dark).text);
        QCOMPARE(reading->findChild<QWidget *>(u"titleBar"_s)->palette().color(QPalette::Window),
                 themeColors(ColorTheme::dark).window);
        m_app.reset();
        m_app.emplace(AppOptions{1h});
        QCOMPARE(appColors().window, themeColors(ColorTheme::dark).window);
        QCOMPARE(open(u"reading"_s)->findChild<QComboBox *>(u"readingTheme"_s)->currentIndex(), dark);
    }

    void escapeGivesTheFocusBackToTheEntryThatOpenedTheScreen_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("interface language") << u"interfaceLanguageEntry"_s;
        QTest::newRow("about") << u"aboutEntry"_s;
        QTest::newRow("reading") << u"readingEntry"_s;
    }
    void escapeGivesTheFocusBackToTheEntryThatOpenedTheScreen()
    {
        QFETCH(QString, entry);
        QVERIFY(QTest::qWaitForWindowActive(&*m_app));
        Page *settings = open(u"settings"_s);
        auto *opener = settings->findChild<QWidget *>(entry);
        opener->setFocus(Qt::TabFocusReason);
        QTest::keyClick(opener, Qt::Key_Return);
        QVERIFY(m_app->navigator()->top() != settings);
        QCoreApplication::processEvents(); // the screen's controls appear
        QVERIFY(!opener->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_COMPARE(m_app->navigator()->top(), settings);
        QCOMPARE(QApplication::focusWidget(), opener);
    }

    void theAboutLinksOpenWhenPressed_data()
    {
        const QDir assets(QStringLiteral(SCRIVIO_TEST_ASSETS_ROOT));
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QUrl>("opened");
        QTest::newRow("web site") << u"webSite"_s << S::current().text_url() << QUrl(S::current().text_url());
        QTest::newRow("user agreement") << u"userAgreement"_s << u"User Agreement"_s
                                        << QUrl::fromLocalFile(
                                               assets.filePath(u"assets/agreement/user_agreement.html"_s));
        QTest::newRow("privacy policy") << u"privacyPolicy"_s << u"Privacy Policy"_s
                                        << QUrl::fromLocalFile(
                                               assets.filePath(u"assets/agreement/privacy_agreement.html"_s));
    }
    void theAboutLinksOpenWhenPressed()
    {
        QFETCH(QString, link);
        QFETCH(QString, name);
        QFETCH(QUrl, opened);
        QAccessibleInterface *accessible =
            QAccessible::queryAccessibleInterface(open(u"about"_s)->findChild<QWidget *>(link));
        QCOMPARE(accessible->role(), QAccessible::Link);
        QCOMPARE(accessible->text(QAccessible::Name), name);
        QVERIFY(accessible->actionInterface());
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(m_launcher->launched, QList<QUrl>{opened});
    }

    void aLinkThatCannotBeOpenedSaysSo_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("told");
        QTest::newRow("web site") << u"webSite"_s << u"The link could not be opened: "_s + S::current().text_url();
        QTest::newRow("user agreement") << u"userAgreement"_s << u"The link could not be opened: User Agreement"_s;
        QTest::newRow("privacy policy") << u"privacyPolicy"_s << u"The link could not be opened: Privacy Policy"_s;
    }
    void aLinkThatCannotBeOpenedSaysSo()
    {
        QFETCH(QString, link);
        QFETCH(QString, told);
        m_launcher->launchable = false;
        m_launcher->answer = false;
        QAccessibleInterface *accessible =
            QAccessible::queryAccessibleInterface(open(u"about"_s)->findChild<QWidget *>(link));
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(m_app->overlay()->toast());
        QCOMPARE(m_app->overlay()->toast()->text(), told);
    }

    void theAboutScreenReadsFromTopToBottom()
    {
        auto *about = qobject_cast<aboutPage *>(open(u"about"_s));
        QStringList read;
        std::function<void(QAccessibleInterface *)> readOn = [&](QAccessibleInterface *accessible) {
            if (accessible->role() == QAccessible::StaticText || accessible->role() == QAccessible::Link)
                read.append(accessible->text(QAccessible::Name));
            for (int index = 0; index < accessible->childCount(); ++index)
                readOn(accessible->child(index));
        };
        readOn(QAccessible::queryAccessibleInterface(about));
        const S &texts = S::current();
        QCOMPARE(read,
                 (QStringList{texts.text_about(), texts.title_app_name(), texts.text_version(about->versionText),
                              texts.text_copyright(), texts.text_url(), texts.text_user_agreement(),
                              texts.text_user_policy()}));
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
    // Pushes a new screen of that name on top of the launch screen.
    Page *open(const QString &screen)
    {
        Page *page = nullptr;
        if (screen == u"settings"_s)
            page = new setPage;
        else if (screen == u"interface language"_s)
            page = new setlandPage;
        else if (screen == u"reading"_s)
            page = new ReadingPage;
        else
            page = new aboutPage;
        m_app->navigator()->push(page);
        QCoreApplication::processEvents(); // controls made while the screen is shown appear from the event loop
        return page;
    }
    // Whether the control shows the focus ring: its left edge, halfway down, in the ring's colour.
    static bool showsFocusRing(QWidget *control)
    {
        const QImage image = control->grab().toImage();
        return image.pixelColor(1, image.height() / 2) == focusRingColor();
    }

    test::RegistryScope m_registry;
    std::optional<QTemporaryDir> m_folder;
    std::shared_ptr<test::FakeUrlLauncher> m_launcher;
    std::optional<MyApp> m_app;
};

QTEST_MAIN(TestSettingsScreens)
#include "test_settings_screens.moc"
