// One run per profile: a later start hands its arguments to the running one, a socket left by
// a run that crashed does not stand in the way, and other profiles are left alone.
#include "services/single_instance.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

using namespace Qt::StringLiterals;
using scrivio::SingleInstance;

namespace {

// What a run killed outright leaves: a socket file that nobody listens on.
bool leaveStaleSocket(const QString &path)
{
    const QByteArray name = path.toLocal8Bit();
    // Zeroed as a whole, so the path stays terminated after the copy below, which leaves out the
    // terminating null.
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // A name of exactly the size of sun_path is refused too, because no room would be left for the
    // terminator.
    if (name.size() >= static_cast<qsizetype>(sizeof(address.sun_path)))
        return false;
    std::memcpy(address.sun_path, name.constData(), name.size());
    // bind() creates the socket file, and closing the descriptor does not remove it. As listen()
    // is not called, a later connection to the path is refused, just as after a crash.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound && QFile::exists(path);
}

} // namespace

// Several SingleInstance objects on one profile path, all in this process, stand for separate runs
// of the program.
class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void laterStartHandsOver_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("none") << QStringList();
        QTest::newRow("spaces, quotes and non-ASCII") << QStringList{u"a b"_s, u"\"q\""_s, u"Grüße 日本 🙂"_s};
        // 500 arguments of 14 characters come to 7000 characters before any separators, so long
        // messages are covered too.
        QTest::newRow("many") << QStringList(500, u"--option=value"_s);
    }
    void laterStartHandsOver()
    {
        QFETCH(QStringList, arguments);
        // A fresh directory for each row gives each its own server name, so no socket is shared
        // with another row.
        const QTemporaryDir profile;
        SingleInstance first(profile.path());
        QCOMPARE(first.claim({}), SingleInstance::Role::First);
        QSignalSpy started(&first, &SingleInstance::anotherStart);

        SingleInstance later(profile.path());
        QCOMPARE(later.claim(arguments), SingleInstance::Role::HandedOver);
        // The role comes back from claim() directly, while the signal reaches the first instance
        // through its event loop, hence the retry.
        QTRY_COMPARE(started.count(), 1);
        QCOMPARE(started.at(0).at(0).toStringList(), arguments);

        // And again: the first keeps listening.
        SingleInstance third(profile.path());
        QCOMPARE(third.claim({u"again"_s}), SingleInstance::Role::HandedOver);
        QTRY_COMPARE(started.count(), 2);
        QCOMPARE(started.at(1).at(0).toStringList(), QStringList{u"again"_s});
    }

    void socketOfACrashedRunDoesNotBlock()
    {
        const QTemporaryDir profile;
        QVERIFY(leaveStaleSocket(SingleInstance::serverName(profile.path())));
        SingleInstance next(profile.path());
        QCOMPARE(next.claim({}), SingleInstance::Role::First);
        QSignalSpy started(&next, &SingleInstance::anotherStart);
        // Being First is not enough: a later start has to reach this instance, which shows that it
        // really listens on the path of the stale file.
        SingleInstance later(profile.path());
        QCOMPARE(later.claim({u"x"_s}), SingleInstance::Role::HandedOver);
        QTRY_COMPARE(started.count(), 1);
    }

    void otherProfilesRunOnTheirOwn()
    {
        const QTemporaryDir one;
        const QTemporaryDir other;
        QVERIFY(SingleInstance::serverName(one.path()) != SingleInstance::serverName(other.path()));
        // A trailing slash names the same directory, so it may not lead to a second server.
        QCOMPARE(SingleInstance::serverName(one.path() + u"/"_s), SingleInstance::serverName(one.path()));
        SingleInstance first(one.path());
        SingleInstance second(other.path());
        QCOMPARE(first.claim({}), SingleInstance::Role::First);
        QCOMPARE(second.claim({}), SingleInstance::Role::First);
    }

    void oversizedMessageIsNotAStart()
    {
        const QTemporaryDir profile;
        SingleInstance first(profile.path());
        QCOMPARE(first.claim({}), SingleInstance::Role::First);
        QSignalSpy started(&first, &SingleInstance::anotherStart);

        // A bare socket in place of a SingleInstance can send what claim() would not.
        QLocalSocket flood;
        flood.connectToServer(SingleInstance::serverName(profile.path()));
        QVERIFY(flood.waitForConnected(1000));
        // 1024 * 1024 gives 1,048,576 bytes.
        flood.write(QByteArray(qsizetype{1024} * 1024, '['));
        // This side does not close the connection, so reaching this state means that the first
        // instance hung up.
        QTRY_COMPARE(flood.state(), QLocalSocket::UnconnectedState);

        SingleInstance later(profile.path());
        QCOMPARE(later.claim({u"after"_s}), SingleInstance::Role::HandedOver);
        // A count of one, with the argument "after", shows that the flood raised no signal and
        // that the instance went on listening.
        QTRY_COMPARE(started.count(), 1);
        QCOMPARE(started.at(0).at(0).toStringList(), QStringList{u"after"_s});
    }
};

// The sockets and signals need an event loop but no windows, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
