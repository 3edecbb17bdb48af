#include "fakes.h"
#include "log_reader.h"
#include "registry_scope.h"
#include "scrivio/file_asset_bundle.h"
#include "services/build_app_info.h"
#include "services/qt_preference_store.h"
#include "utils/log_format.h"
#include "utils/log_writer.h"
#include "utils/shared_pre_utils.h"
#include "utils/ui_utils.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace scrivio;

namespace {

QByteArray languageList(const QStringList &ids)
{
    QJsonArray entries;
    for (const QString &id : ids)
        entries.append(QJsonObject{{u"langId"_s, id}, {u"subname_en"_s, id}});
    return QJsonDocument(QJsonObject{{u"language"_s, entries}}).toJson();
}

} // namespace

class TestLanguageConfig : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(m_folder.emplace().isValid());
        m_registry.add<platform::DocumentsFolder>(std::make_shared<test::FakeDocumentsFolder>(m_folder->path()));
        m_assets = m_registry.add<platform::AssetBundle>(std::make_shared<test::FakeAssetBundle>());
        m_registry.add<platform::PreferenceStore>(std::shared_ptr<platform::PreferenceStore>(
            QtPreferenceStore::openFile(m_folder->filePath(u"settings.ini"_s))));
    }

    void defaultLanguageIdOfEachInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("languageId");
        QTest::newRow("en") << u"en"_s << u"en-US"_s;
        QTest::newRow("ja") << u"ja"_s << u"ja-JP"_s;
        QTest::newRow("de") << u"de"_s << u"de-DE"_s;
        QTest::newRow("fr") << u"fr"_s << u"fr-FR"_s;
        QTest::newRow("it") << u"it"_s << u"it-IT"_s;
        QTest::newRow("es") << u"es"_s << u"es-ES"_s;
        QTest::newRow("other") << u"ko"_s << QString();
        QTest::newRow("upper case") << u"EN"_s << QString();
    }
    void defaultLanguageIdOfEachInterfaceLanguage()
    {
        QFETCH(QString, code);
        QFETCH(QString, languageId);
        QCOMPARE(UIUtils::defaultLanguageId(code), languageId);
    }

    void defaultConfigLanguageWalksTheList_data()
    {
        QTest::addColumn<QString>("interfaceCode");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("expected");
        QTest::newRow("found third") << u"en"_s << QStringList{u"de-DE"_s, u"fr-FR"_s, u"en-US"_s} << u"en-US"_s;
        QTest::newRow("first match wins") << u"ja"_s << QStringList{u"ja-JP"_s, u"ja-JP"_s} << u"ja-JP"_s;
        QTest::newRow("not in the list") << u"en"_s << QStringList{u"de-DE"_s, u"en-GB"_s} << QString();
        QTest::newRow("ids compared exactly") << u"en"_s << QStringList{u"en-us"_s} << QString();
        QTest::newRow("unknown interface code") << u"ko"_s << QStringList{u"ko-KR"_s} << QString();
    }
    void defaultConfigLanguageWalksTheList()
    {
        QFETCH(QString, interfaceCode);
        QFETCH(QStringList, ids);
        QFETCH(QString, expected);
        SharedPreUtils::setAppLanguage(interfaceCode);
        m_assets->assets.insert(u"assets/config/language.json"_s, languageList(ids));
        QCOMPARE(UIUtils::getDefaultConfigLanguage(), expected);
        QVERIFY(logText().endsWith(u"  get default config language:"_s + expected));
    }

    void anEmptyListDoesNotReadTheInterfaceLanguage()
    {
        // An unreadable interface language would fail the walk if it were read.
        QFile settings(m_folder->filePath(u"broken.ini"_s));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[General]\nkey_locale=a, b\n");
        settings.close();
        m_registry.add<platform::PreferenceStore>(
            std::shared_ptr<platform::PreferenceStore>(QtPreferenceStore::openFile(settings.fileName())));
        m_assets->assets.insert(u"assets/config/language.json"_s, languageList({}));
        QCOMPARE(UIUtils::getDefaultConfigLanguage(), QString());
        m_assets->assets.insert(u"assets/config/language.json"_s, languageList({u"en-US"_s}));
        QCOMPARE(UIUtils::getDefaultConfigLanguage(), std::nullopt);
    }

    void brokenLanguageListsFail_data()
    {
        QTest::addColumn<QByteArray>("asset");
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not JSON") << QByteArray("{\"language\": [");
        QTest::newRow("no language list") << QByteArray("{\"languages\": []}");
        QTest::newRow("language not a list") << QByteArray("{\"language\": {\"langId\": \"en-US\"}}");
        QTest::newRow("entry without langId") << QByteArray("{\"language\": [{\"subname_en\": \"English\"}]}");
        QTest::newRow("langId not a text") << QByteArray("{\"language\": [{\"langId\": 7}]}");
    }
    void brokenLanguageListsFail()
    {
        QFETCH(QByteArray, asset);
        if (!asset.isEmpty())
            m_assets->assets.insert(u"assets/config/language.json"_s, asset);
        QCOMPARE(UIUtils::getDefaultConfigLanguage(), std::nullopt);
        QVERIFY(logText().contains(u"failed"_s));
    }

    void localeOfAStoredInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("locale");
        for (const QString &own : {u"ja"_s, u"de"_s, u"fr"_s, u"it"_s, u"es"_s, u"en"_s})
            QTest::addRow("%s", qPrintable(own)) << own << own;
        QTest::newRow("upper case") << u"JA"_s << u"en"_s;
        QTest::newRow("empty") << QString() << u"en"_s;
        QTest::newRow("unsupported") << u"ko"_s << u"en"_s;
    }
    void localeOfAStoredInterfaceLanguage()
    {
        QFETCH(QString, code);
        QFETCH(QString, locale);
        QCOMPARE(UIUtils::getLocaleLanguage(code), locale);
    }

    void versionNameDropsTheBuildNumber()
    {
        m_registry.add<platform::AppInfo>(std::make_shared<BuildAppInfo>());
        QCOMPARE(UIUtils::getVersionName(), u"1.2.3"_s);
    }

    void theShippedLanguageListIsComplete()
    {
        FileAssetBundle shipped(QStringLiteral(SCRIVIO_TEST_ASSETS_ROOT));
        const auto bytes = shipped.load(QString::fromLatin1(UIUtils::kLanguageAsset));
        QVERIFY(bytes);
        m_assets->assets.insert(QString::fromLatin1(UIUtils::kLanguageAsset), *bytes);
        const auto languages = UIUtils::getConfigLanguages();
        QVERIFY(languages);
        QStringList ids;
        for (const QJsonValue entry : *languages) {
            const QJsonObject language = entry.toObject();
            QVERIFY(language.value(u"langId"_s).isString());
            ids.append(language.value(u"langId"_s).toString());
            for (const QString &code : {u"en"_s, u"de"_s, u"es"_s, u"fr"_s, u"it"_s, u"ja"_s})
                QVERIFY2(!language.value(u"subname_"_s + code).toString().isEmpty(),
                         qPrintable(ids.last() + u" has no name in "_s + code));
        }
        for (const QString &needed : {u"en-US"_s, u"de-DE"_s, u"fr-FR"_s, u"it-IT"_s, u"es-ES"_s, u"ja-JP"_s,
                                      u"zh-CN"_s, u"zh-HK"_s, u"zh-TW"_s, u"ko-KR"_s})
            QVERIFY2(ids.contains(needed), qPrintable(needed));
    }

private:
    QString logText() const { return test::todaysLogText(m_folder->path()); }

    test::RegistryScope m_registry;
    std::optional<QTemporaryDir> m_folder;
    std::shared_ptr<test::FakeAssetBundle> m_assets;
};

QTEST_MAIN(TestLanguageConfig)
#include "test_language_config.moc"
