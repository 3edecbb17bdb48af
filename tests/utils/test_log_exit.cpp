// The log at the end of a run: a program that logs and then ends normally, without anyone
// waiting for the log, leaves every entry on disk.
#include "fakes.h"
#include "scrivio/service_registry.h"
#include "utils/log_format.h"
#include "utils/logger_utils.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

using namespace Qt::StringLiterals;
using namespace scrivio;

namespace {

constexpr int kEntries = 20000;

// The program under test: logs and returns from main at once.
int logAndExit(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ServiceRegistry::instance().add<platform::DocumentsFolder>(
        std::make_shared<test::FakeDocumentsFolder>(QString::fromLocal8Bit(argv[2])));
    for (int i = 0; i < kEntries; ++i)
        LoggerUtils::d(u"entry %1"_s.arg(i));
    return 0;
}

} // namespace

class TestLogExit : public QObject {
    Q_OBJECT
private slots:
    void everyEntryIsOnDiskAfterANormalExit()
    {
        QTemporaryDir documents;
        QProcess program;
        program.setStandardOutputFile(QProcess::nullDevice());
        program.start(QCoreApplication::applicationFilePath(), {u"--log-and-exit"_s, documents.path()});
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitCode(), 0);

        QFile log(log_format::logFilePath(documents.path(), QDate::currentDate()));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QStringList entries = QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(entries.size(), kEntries);
        QVERIFY(entries.last().endsWith(u"  entry %1"_s.arg(kEntries - 1)));
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--log-and-exit") == 0)
        return logAndExit(argc, argv);
    QCoreApplication app(argc, argv);
    TestLogExit test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_log_exit.moc"
