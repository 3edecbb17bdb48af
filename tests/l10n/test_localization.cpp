#include "l10n/app_localization_delegate.h"
#include "l10n/catalogs.h"
#include "l10n/interface_languages.h"
#include "l10n/qt_translations.h"
#include "l10n/s.h"
#include "my_app.h"
#include "utils/ui_utils.h"

#include <QCoreApplication>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace scrivio;

namespace {

const QStringList kLocales = {u"en"_s, u"de"_s, u"es"_s, u"fr"_s, u"it"_s, u"ja"_s};

} // namespace

class TestLocalization : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { S::load(u"en"_s); }

    void everyCatalogHoldsEveryKey()
    {
        const QStringList keys = S::keys();
        QCOMPARE(keys.size(), 165);
        QCOMPARE(l10n::builtInCatalogs().size(), size_t(6));
        for (const l10n::Catalog &catalog : l10n::builtInCatalogs()) {
            QVERIFY(kLocales.contains(catalog.locale));
            QStringList catalogKeys = catalog.messages.keys();
            catalogKeys.sort();
            QCOMPARE(catalogKeys, keys);
            for (const QString &key : keys)
                QVERIFY2(!catalog.messages.value(key).trimmed().isEmpty(), qPrintable(catalog.locale + u' ' + key));
        }
    }

    void textsFollowTheMostRecentLoad()
    {
        const S &english = S::load(u"en"_s);
        QCOMPARE(english.text_connect(), u"Connect"_s);
        S::load(u"ja"_s);
        // Also through an S obtained for another language.
        QCOMPARE(english.text_connect(), u"接続する"_s);
        QCOMPARE(S::current().text_settings(), u"設定"_s);
    }

    void localeNamesChooseACatalog_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("lookupName");
        QTest::addColumn<QString>("settings");
        QTest::newRow("bare code") << u"fr"_s << u"fr"_s << u"Options"_s;
        QTest::newRow("region falls back to language") << u"de_AT"_s << u"de_AT"_s << u"Einstellungen"_s;
        QTest::newRow("hyphen and lower-case region") << u"de-at"_s << u"de_AT"_s << u"Einstellungen"_s;
        QTest::newRow("no catalog: English") << u"ko"_s << u"ko"_s << u"Settings"_s;
        QTest::newRow("no catalog with region") << u"ko_KR"_s << u"ko_KR"_s << u"Settings"_s;
    }
    void localeNamesChooseACatalog()
    {
        QFETCH(QString, locale);
        QFETCH(QString, lookupName);
        QFETCH(QString, settings);
        QCOMPARE(S::load(locale).text_settings(), settings);
        QCOMPARE(S::lookupLocaleName(), lookupName);
    }

    void textsWithAnArgument_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("written");
        QTest::newRow("en") << u"en"_s << u"Version1.2.3"_s << u"Download successful to C:\\a %1.pdf"_s;
        QTest::newRow("fr") << u"fr"_s << u"Version1.2.3"_s << u"Télécharger successful to C:\\a %1.pdf"_s;
        QTest::newRow("de") << u"de"_s << u"Version 1.2.3"_s << u"Download erfolgreich zu C:\\a %1.pdf"_s;
        QTest::newRow("es") << u"es"_s << u"Versión 1.2.3"_s << u"Descarga exitosa a C:\\a %1.pdf"_s;
        QTest::newRow("it") << u"it"_s << u"Versione1.2.3"_s << u"Scarica riuscito su C:\\a %1.pdf"_s;
        QTest::newRow("ja path first") << u"ja"_s << u"バージョン1.2.3"_s
                                       << u"C:\\a %1.pdfへのダウンロードに成功しました"_s;
    }
    void textsWithAnArgument()
    {
        QFETCH(QString, locale);
        QFETCH(QString, version);
        QFETCH(QString, written);
        const S &texts = S::load(locale);
        QCOMPARE(texts.text_version(u"1.2.3"_s), version);
        // The argument is taken as it is, placeholders and all.
        QCOMPARE(texts.hint_write_success(u"C:\\a %1.pdf"_s), written);
    }

    void pairingInstructionsAreFourLinesEverywhere()
    {
        for (const QString &locale : kLocales) {
            const QStringList lines = S::load(locale).text_scan_for_pc().split(u'\n');
            QCOMPARE(lines.size(), 4);
            for (int i = 0; i < 4; ++i)
                QVERIFY2(lines.at(i).startsWith(QString::number(i + 1) + u". "_s), qPrintable(lines.at(i)));
        }
    }

    void sameTextsEverywhereAndTheGermanCopyright()
    {
        const QString url = S::load(u"en"_s).text_url();
        QVERIFY(url.startsWith(u"https://"_s));
        const QString copyright = S::current().text_copyright();
        for (const QString &locale : kLocales) {
            const S &texts = S::load(locale);
            QCOMPARE(texts.text_pdf(), u"PDF"_s);
            QCOMPARE(texts.text_word(), u"Word"_s);
            QCOMPARE(texts.text_txt(), u"txt"_s);
            QCOMPARE(texts.title_app_name(), u"Scrivio"_s);
            QCOMPARE(texts.text_url(), url);
            if (locale == u"de"_s)
                QCOMPARE(texts.text_copyright(), QString(copyright).replace(u"Copyright"_s, u"Urheberrecht"_s));
            else
                QCOMPARE(texts.text_copyright(), copyright);
        }
    }

    void supportedLocalesIgnoreTheCountry_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("supported");
        QTest::newRow("fr") << u"fr"_s << true;
        QTest::newRow("fr_CA") << u"fr_CA"_s << true;
        QTest::newRow("ja-JP") << u"ja-JP"_s << true;
        QTest::newRow("ko") << u"ko"_s << false;
        QTest::newRow("zh_CN") << u"zh_CN"_s << false;
    }
    void supportedLocalesIgnoreTheCountry()
    {
        QFETCH(QString, locale);
        QFETCH(bool, supported);
        QCOMPARE(AppLocalizationDelegate::isSupported(locale), supported);
        QVERIFY(!AppLocalizationDelegate::shouldReload());
    }

    // The catalogs, the settings list, the locale rules and the recognition language offered
    // first all know the same six interface languages.
    void everyConsumerKnowsTheSixInterfaceLanguages()
    {
        QStringList listed;
        for (const InterfaceLanguage &language : interfaceLanguages()) {
            listed.append(language.code);
            QVERIFY(AppLocalizationDelegate::isSupported(language.code));
            QCOMPARE(UIUtils::getLocaleLanguage(language.code), language.code);
            QCOMPARE(UIUtils::defaultLanguageId(language.code), language.defaultLanguageId);
            QVERIFY(language.defaultLanguageId.startsWith(language.code + u'-'));
            QCOMPARE(interfaceLanguageName(language.code), language.name);
        }
        QCOMPARE(listed, (QStringList{u"en"_s, u"ja"_s, u"de"_s, u"fr"_s, u"it"_s, u"es"_s})); // the settings order
        QCOMPARE(MyApp::kSupportedLocales, kLocales); // English first, then alphabetical
        QStringList catalogs;
        for (const l10n::Catalog &catalog : l10n::builtInCatalogs())
            catalogs.append(catalog.locale);
        catalogs.sort();
        listed.sort();
        QCOMPARE(catalogs, listed);
    }

    void standardControlsSpeakTheInterfaceLanguage()
    {
        installQtTranslations(u"de"_s);
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"Abbrechen"_s);
        installQtTranslations(u"ja"_s);
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"キャンセル"_s);
        installQtTranslations(u"en"_s);
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"Cancel"_s);
    }
};

QTEST_MAIN(TestLocalization)
#include "test_localization.moc"
