#include "fakes.h"
#include "fifo_rescue.h"
#include "l10n/s.h"
#include "log_reader.h"
#include "permissive_umask.h"
#include "registry_scope.h"
#include "services/qt_preference_store.h"
#include "utils/log_writer.h"
#include "utils/shared_pre_utils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace scrivio;

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(m_folder.emplace().isValid());
        m_registry.add<platform::DocumentsFolder>(std::make_shared<test::FakeDocumentsFolder>(m_folder->path()));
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
        QCOMPARE(SharedPreUtils::getTypeIntoApps(), false);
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

    void aStoredSpeedOutsideZeroToOneReadsAsTheDefault_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<double>("speed");
        QTest::newRow("nan") << QByteArray("nan") << 0.5;
        QTest::newRow("infinity") << QByteArray("inf") << 0.5;
        QTest::newRow("huge") << QByteArray("1e300") << 0.5;
        QTest::newRow("negative") << QByteArray("-0.1") << 0.5;
        QTest::newRow("above one") << QByteArray("1.01") << 0.5;
        QTest::newRow("zero") << QByteArray("0") << 0.0;
        QTest::newRow("one") << QByteArray("1") << 1.0;
    }
    void aStoredSpeedOutsideZeroToOneReadsAsTheDefault()
    {
        QFETCH(QByteArray, stored);
        QFETCH(double, speed);
        writeSettingsFile("[General]\nkey_play_speed=" + stored + '\n');
        openStore();
        QCOMPARE(SharedPreUtils::getPlaySpeed(), speed);
        const bool refused = speed == 0.5;
        QCOMPARE(logText().contains(u"  read setting failed: key_play_speed: "_s), refused);
    }

    void aSpeedIsClampedWhenSet_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<bool>("written");
        QTest::addColumn<double>("stored");
        QTest::newRow("in range") << 0.3 << true << 0.3;
        QTest::newRow("above one") << 1.7 << true << 1.0;
        QTest::newRow("huge") << 1e300 << true << 1.0;
        QTest::newRow("negative") << -2.0 << true << 0.0;
        QTest::newRow("nan: nothing stored") << std::nan("") << false << 0.5;
        QTest::newRow("infinity: nothing stored") << -HUGE_VAL << false << 0.5;
    }
    void aSpeedIsClampedWhenSet()
    {
        QFETCH(double, speed);
        QFETCH(bool, written);
        QFETCH(double, stored);
        QCOMPARE(SharedPreUtils::setPlaySpeed(speed), written);
        openStore(); // a new run
        QCOMPARE(SharedPreUtils::getPlaySpeed(), stored);
        QVERIFY(!logText().contains(u"read setting failed"_s));
    }

    void typingIntoAppsIsStoredAsTrueOrFalse_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("refused");
        QTest::newRow("absent: off") << QByteArray("[General]\n") << false << false;
        QTest::newRow("true") << QByteArray("[General]\nkey_type_into_apps=true\n") << true << false;
        QTest::newRow("false") << QByteArray("[General]\nkey_type_into_apps=false\n") << false << false;
        QTest::newRow("anything else: off") << QByteArray("[General]\nkey_type_into_apps=yes\n") << false << true;
    }
    void typingIntoAppsIsStoredAsTrueOrFalse()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, on);
        QFETCH(bool, refused);
        writeSettingsFile(content);
        openStore();
        QCOMPARE(SharedPreUtils::getTypeIntoApps(), on);
        QCOMPARE(logText().contains(u"  read setting failed: key_type_into_apps: yes is not true or false"_s), refused);

        QVERIFY(SharedPreUtils::setTypeIntoApps(!on));
        openStore(); // a new run
        QCOMPARE(SharedPreUtils::getTypeIntoApps(), !on);
        QFile file(settingsPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains(on ? "key_type_into_apps=false" : "key_type_into_apps=true"));
    }

    void anUnwritableStoreFailsTheSettersAndTellsTheUserOnce()
    {
        // A file where the settings folder should be: the folder cannot be made, even as root.
        QFile blocker(m_folder->filePath(u"blocked"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        openStore(m_folder->filePath(u"blocked/settings.ini"_s));

        QVERIFY(!SharedPreUtils::setPlaySpeed(0.8));
        QVERIFY(!SharedPreUtils::setScanLanguage(u"{}"_s));
        QVERIFY(!SharedPreUtils::setAppLanguage(u"de"_s));
        const QString log = logText();
        for (const char *key : {SharedPreUtils::kPlaySpeed, SharedPreUtils::kScanLanguage, SharedPreUtils::kLocale})
            QVERIFY2(log.contains(u"  write setting failed: "_s + QLatin1StringView(key)
                                  + u": settings file cannot be written: "_s),
                     qPrintable(log));
        QCOMPARE(log.count(u"  show toast:"_s + S::current().text_settings_not_saved()), 1);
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

    void somethingThatIsNoFileInItsPlaceIsNeverWaitedOn_data()
    {
        QTest::addColumn<bool>("fifo");
        QTest::newRow("a FIFO: kept aside, a fresh store") << true;
        QTest::newRow("a folder: left, the store unavailable") << false;
    }
    void somethingThatIsNoFileInItsPlaceIsNeverWaitedOn()
    {
        QFETCH(bool, fifo);
        if (fifo) {
            QCOMPARE(mkfifo(QFile::encodeName(settingsPath()).constData(), 0600), 0);
        } else {
            QVERIFY(QDir().mkpath(settingsPath()));
            QFile inside(settingsPath() + u"/inside"_s);
            QVERIFY(inside.open(QIODevice::WriteOnly));
        }
        test::FifoRescue rescue(settingsPath());
        openStore(); // a new run
        const bool written = SharedPreUtils::setPlaySpeed(0.8);
        QCOMPARE(rescue.stop(), 0);

        const QString log = logText();
        const QFileInfoList kept = QDir(m_folder->path()).entryInfoList({u"settings.ini.corrupt-*"_s}, QDir::System);
        if (fifo) {
            QVERIFY(written);
            openStore();
            QCOMPARE(SharedPreUtils::getPlaySpeed(), 0.8);
            QCOMPARE(kept.size(), 1);
            QVERIFY(!kept.first().isFile()); // the FIFO itself
            QVERIFY2(log.contains(u"  settings file is not a regular file, kept as: "_s), qPrintable(log));
        } else {
            QVERIFY(!written);
            QCOMPARE(SharedPreUtils::getPlaySpeed(), std::nullopt);
            QVERIFY(kept.isEmpty());
            QVERIFY(QFile::exists(settingsPath() + u"/inside"_s));
            QVERIFY2(log.contains(u"  write setting failed: key_play_speed: "_s), qPrintable(log));
        }
    }

    // The INI file is rw------- whatever the umask, also after QSettings has rewritten it and where
    // it was open to others before; its folder is rwx------ when the store makes it, and left as
    // it is when it was there.
    void theSettingsFileIsTheUsersAlone_data()
    {
        QTest::addColumn<int>("folderBefore"); // -1: no folder
        QTest::addColumn<bool>("fileBefore");  // a file open to others, with a value in it
        QTest::addColumn<int>("folderAfter");
        QTest::newRow("file and folder made") << -1 << false << 0700;
        QTest::newRow("file made in a folder that was there") << 0755 << false << 0755;
        QTest::newRow("file open to others") << 0755 << true << 0755;
    }
    void theSettingsFileIsTheUsersAlone()
    {
        if (!test::kFileModes)
            QSKIP("file modes are POSIX");
        QFETCH(int, folderBefore);
        QFETCH(bool, fileBefore);
        QFETCH(int, folderAfter);
        const QString folder = m_folder->filePath(u"profile"_s);
        const QString path = folder + u"/settings.ini"_s;
        test::PermissiveUmask umask;
        if (folderBefore >= 0) {
            QVERIFY(QDir().mkdir(folder));
            QVERIFY(test::setMode(folder, folderBefore));
        }
        if (fileBefore) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[General]\nkey_locale=ja\n");
            file.close();
            QVERIFY(test::setMode(path, 0644));
        }
        openStore(path);

        QVERIFY(SharedPreUtils::setPlaySpeed(0.8));
        QCOMPARE(test::modeOf(path), 0600);
        QVERIFY(SharedPreUtils::setPlaySpeed(0.7)); // QSettings writes a new file in its place
        QCOMPARE(test::modeOf(path), 0600);
        QCOMPARE(test::modeOf(folder), folderAfter);
        openStore(path);
        QCOMPARE(SharedPreUtils::getPlaySpeed(), 0.7);
        if (fileBefore)
            QCOMPARE(SharedPreUtils::getAppLanguage(), u"ja"_s);
    }

    void withoutAStoreEveryAccessorFails()
    {
        ServiceRegistry::instance().remove<platform::PreferenceStore>();
        QCOMPARE(SharedPreUtils::getAppLanguage(), std::nullopt);
        QCOMPARE(SharedPreUtils::getPlaySpeed(), std::nullopt);
        QCOMPARE(SharedPreUtils::getTypeIntoApps(), std::nullopt);
        QVERIFY(!SharedPreUtils::setTypeIntoApps(true));
        QVERIFY(!SharedPreUtils::setSelectLanguage(u"en-US"_s));
        QVERIFY(!SharedPreUtils::setPlaySpeed(0.5));
    }

private:
    QString settingsPath() const { return m_folder->filePath(u"settings.ini"_s); }

    void openStore(const QString &path = {})
    {
        ServiceRegistry::instance().add<platform::PreferenceStore>(std::shared_ptr<platform::PreferenceStore>(
            QtPreferenceStore::openFile(path.isEmpty() ? settingsPath() : path)));
    }

    QString logText() const { return test::todaysLogText(m_folder->path()); }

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
