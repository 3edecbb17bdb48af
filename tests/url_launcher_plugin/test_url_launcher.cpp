// The URL launcher plug-in handing local files to the Linux desktop, with the real xdg-mime and
// xdg-open in a desktop configuration of the test's own: private XDG folders holding one harmless
// program (it runs `true`), no desktop session, and an X server of its own (run under xvfb-run),
// because Qt hands files to xdg-open only on a real display.
#include "scrivio/platform/url_launcher.h"
#include "scrivio/plugin_registrar.h"
#include "scrivio/service_registry.h"
#include "url_launcher_plugin.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Desktop entries of a program that only runs `true`: one by itself, one in a vendor's folder.
constexpr auto kOpener = "scrivio-test-opener.desktop";
constexpr auto kVendorOpener = "scrivio-opener.desktop";
constexpr auto kOpenerEntry = "[Desktop Entry]\nType=Application\nName=Test opener\nExec=true %f\nNoDisplay=true\n";

bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

} // namespace

class TestUrlLauncher : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void launchesFilesOnlyWhenAProgramOpensThem_data();
    void launchesFilesOnlyWhenAProgramOpensThem();
    void handsFilesOverWhenXdgMimeIsMissing();

private:
    QString pathOf(const QString &relative) const { return QDir(m_root.path()).filePath(relative); }

    QTemporaryDir m_root;
    std::shared_ptr<scrivio::platform::UrlLauncher> m_launcher;
};

void TestUrlLauncher::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
    QVERIFY2(!QStandardPaths::findExecutable(u"xdg-mime"_s).isEmpty(), "xdg-utils is missing: scripts/install-deps.sh");
    QVERIFY(m_root.isValid());
    const QString mimeDatabase =
        QFileInfo(QStandardPaths::locate(QStandardPaths::GenericDataLocation, u"mime/mime.cache"_s)).path();
    QVERIFY(QFileInfo::exists(mimeDatabase + u"/mime.cache"_s));

    // Only the folders below count: the machine's programs and the user's choices are out of view.
    QVERIFY(QDir().mkpath(pathOf(u"system"_s)));
    QVERIFY(QFile::link(mimeDatabase, pathOf(u"system/mime"_s)));
    qputenv("HOME", QFile::encodeName(pathOf(u"home"_s)));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(pathOf(u"config"_s)));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(pathOf(u"config-system"_s)));
    qputenv("XDG_DATA_HOME", QFile::encodeName(pathOf(u"data"_s)));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(pathOf(u"system"_s)));
    QVERIFY(QDir().mkpath(pathOf(u"runtime"_s)));
    QVERIFY(QFile::setPermissions(pathOf(u"runtime"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(pathOf(u"runtime"_s)));
    // No desktop session to detect (xdg-mime asks the session bus for one), and nothing else for
    // xdg-open to fall back to: no mailcap entries, a browser that does nothing.
    for (const char *name : {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                             "KDE_SESSION_VERSION", "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID"})
        qunsetenv(name);
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray("unix:path=" + QFile::encodeName(pathOf(u"no-bus"_s))));
    QVERIFY(writeFile(pathOf(u"mailcap"_s), {}));
    qputenv("MAILCAPS", QFile::encodeName(pathOf(u"mailcap"_s)));
    qputenv("BROWSER", "true");

    QVERIFY(writeFile(pathOf(u"data/applications/"_s + QLatin1String(kOpener)), kOpenerEntry));
    QVERIFY(writeFile(pathOf(u"data/applications/scrivio/opener.desktop"_s), kOpenerEntry));

    scrivio::PluginRegistrar registrar(QString::fromLatin1(SCRIVIO_URL_LAUNCHER_PLUGIN_NAME),
                                       scrivio::ServiceRegistry::instance());
    UrlLauncherWindowsRegisterWithRegistrar(registrar.handle());
    m_launcher = scrivio::ServiceRegistry::instance().get<scrivio::platform::UrlLauncher>();
    QVERIFY(m_launcher);
}

void TestUrlLauncher::init()
{
    QFile::remove(pathOf(u"config/mimeapps.list"_s));
    QFile::remove(pathOf(u"system/applications/defaults.list"_s));
}

void TestUrlLauncher::launchesFilesOnlyWhenAProgramOpensThem_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QByteArray>("defaultApplication"); // a line of the list, if any
    QTest::addColumn<bool>("launched");

    const QByteArray pdf = "%PDF-1.4\n%%EOF\n"_ba;
    const QByteArray html = "<html><body>text</body></html>"_ba;
    const QString userList = u"config/mimeapps.list"_s;
    const QString systemList = u"system/applications/defaults.list"_s;
    const QByteArray opener = kOpener;
    QTest::newRow("no program") << u"export.pdf"_s << pdf << userList << QByteArray() << false;
    QTest::newRow("a program for the type")
        << u"export.pdf"_s << pdf << userList << QByteArray("application/pdf=" + opener) << true;
    QTest::newRow("a program in its vendor's folder")
        << u"export.pdf"_s << pdf << userList << QByteArray("application/pdf=" + QByteArray(kVendorOpener)) << true;
    // Found only through what some desktops fall back to, which xdg-open on its own does not.
    QTest::newRow("only a program for an alias of the type")
        << u"export.pdf"_s << pdf << userList << QByteArray("image/pdf=" + opener) << false;
    QTest::newRow("only a text editor for a page")
        << u"agreement.html"_s << html << userList << QByteArray("text/plain=" + opener) << false;
    QTest::newRow("only a program for any bytes")
        << u"export.pdf"_s << pdf << userList << QByteArray("application/octet-stream=" + opener) << false;
    QTest::newRow("a default naming a removed program")
        << u"export.txt"_s << "text"_ba << systemList << "text/plain=removed-program.desktop"_ba << false;
}

void TestUrlLauncher::launchesFilesOnlyWhenAProgramOpensThem()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QString, list);
    QFETCH(QByteArray, defaultApplication);
    QFETCH(bool, launched);

    if (!defaultApplication.isEmpty())
        QVERIFY(writeFile(pathOf(list), QByteArray("[Default Applications]\n" + defaultApplication + '\n')));
    const QString file = pathOf(u"documents/"_s + fileName);
    QVERIFY(writeFile(file, content));

    QCOMPARE(QCoro::waitFor(m_launcher->launch(QUrl::fromLocalFile(file))), launched);
}

void TestUrlLauncher::handsFilesOverWhenXdgMimeIsMissing()
{
    // Without xdg-mime nobody can be asked, and the file goes to xdg-open as it always did.
    QVERIFY(QDir().mkpath(pathOf(u"bin"_s)));
    QVERIFY(QFile::link(QStandardPaths::findExecutable(u"xdg-open"_s), pathOf(u"bin/xdg-open"_s)));
    const QByteArray path = qgetenv("PATH");
    const auto restore = qScopeGuard([&path] { qputenv("PATH", path); });
    qputenv("PATH", QFile::encodeName(pathOf(u"bin"_s)));
    const QString file = pathOf(u"documents/unasked.pdf"_s);
    QVERIFY(writeFile(file, "%PDF-1.4\n%%EOF\n"_ba));

    QVERIFY(QCoro::waitFor(m_launcher->launch(QUrl::fromLocalFile(file))));
}

QTEST_MAIN(TestUrlLauncher)
#include "test_url_launcher.moc"
