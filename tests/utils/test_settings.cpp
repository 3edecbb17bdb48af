#include "registry_scope.h"
#include "services/qt_preference_store.h"
#include "utils/log_writer.h"
#include "utils/shared_pre_utils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace scrivio;

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(m_folder.emplace().isValid());
        openStore();
    }
    void cleanup() { LogWriter::instance().flush(); }

    void aFreshProfileGivesTheDefaults()
    {
        QCOMPARE(SharedPreUtils::getAppLanguage(), u"en"_s);
        QCOMPARE(SharedPreUtils::getSelectLanguage(), QString());
        QCOMPARE(SharedPreUtils::getScanLanguage(), QString());
        QCOMPARE(SharedPreUtils::getSynthesisLanguage(), QString());
        QCOMPARE(SharedPreUtils::getPlaySpeed(), 0.5);
        // Reading writes nothing.
        QVERIFY(!QFile::exists(settingsPath()));
    }

    void writesAreReadBackAtOnceAndAfterARestart()
    {
        const QString record = u"{\"langId\":\"zh-HK\",\"langName\":\"中国語, 香港\"}"_s;
        QVERIFY(SharedPreUtils::setPlaySpeed(0.8));
        QVERIFY(SharedPreUtils::setScanLanguage(record));
        QVERIFY(SharedPreUtils::setAppLanguage(QString()));
        QCOMPARE(SharedPreUtils::getPlaySpeed(), 0.8);

        openStore(); // a new run
        QCOMPARE(SharedPreUtils::getPlaySpeed(), 0.8);
        QCOMPARE(SharedPreUtils::getScanLanguage(), record);
        // A stored empty text is a value, not an absent one.
        QCOMPARE(SharedPreUtils::getAppLanguage(), QString());
    }

    void aValueOfAnotherTypeFailsTheRead_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text as speed") << QByteArray("[General]\nkey_play_speed=fast\n");
        QTest::newRow("list as locale") << QByteArray("[General]\nkey_locale=ja, de\nkey_play_speed=fast\n");
    }
    void aValueOfAnotherTypeFailsTheRead()
    {
        QFETCH(QByteArray, content);
        writeSettingsFile(content);
        openStore();
        QCOMPARE(SharedPreUtils::getPlaySpeed(), std::nullopt);
        if (content.contains("key_locale"))
            QCOMPARE(SharedPreUtils::getAppLanguage(), std::nullopt);
        // The other settings still read.
        QCOMPARE(SharedPreUtils::getSelectLanguage(), QString());
    }

    void aCorruptFileIsKeptAndTheProgramRunsOnDefaults()
    {
        const QByteArray corrupt("\x01\x02\xff\xfe[General\nkey_locale=ja\n\0\0garbage", 36);
        writeSettingsFile(corrupt);
        openStore();
        QCOMPARE(SharedPreUtils::getAppLanguage(), u"en"_s);
        QVERIFY(SharedPreUtils::setSelectLanguage(u"en-US"_s));
        QCOMPARE(SharedPreUtils::getSelectLanguage(), u"en-US"_s);

        const QStringList kept = QDir(m_folder->path()).entryList({u"settings.ini.corrupt-*"_s});
        QCOMPARE(kept.size(), 1);
        QFile keptFile(m_folder->filePath(kept.first()));
        QVERIFY(keptFile.open(QIODevice::ReadOnly));
        QCOMPARE(keptFile.readAll(), corrupt);
    }

    void withoutAStoreEveryAccessorFails()
    {
        ServiceRegistry::instance().remove<platform::PreferenceStore>();
        QCOMPARE(SharedPreUtils::getAppLanguage(), std::nullopt);
        QCOMPARE(SharedPreUtils::getPlaySpeed(), std::nullopt);
        QVERIFY(!SharedPreUtils::setSelectLanguage(u"en-US"_s));
        QVERIFY(!SharedPreUtils::setPlaySpeed(0.5));
    }

private:
    QString settingsPath() const { return m_folder->filePath(u"settings.ini"_s); }

    void openStore()
    {
        ServiceRegistry::instance().add<platform::PreferenceStore>(
            std::shared_ptr<platform::PreferenceStore>(QtPreferenceStore::openFile(settingsPath())));
    }

    void writeSettingsFile(const QByteArray &content)
    {
        QFile file(settingsPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    test::RegistryScope m_registry;
    std::optional<QTemporaryDir> m_folder;
};

QTEST_MAIN(TestSettings)
#include "test_settings.moc"
