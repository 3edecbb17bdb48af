// What the hosts decide before the engine starts: the options they answer themselves and where
// the window opens on screens of every size.
#include "host_options.h"
#include "window_fit.h"

#include <QTest>

Q_DECLARE_METATYPE(WindowRect)

namespace {

constexpr WindowRect kWanted{10, 10, 1280, 720};
constexpr WindowSize kMinimum{400, 300};

} // namespace

class TestHostCommon : public QObject {
    Q_OBJECT
private slots:
    void theHostAnswersHelpAndVersionAlone_data()
    {
        QTest::addColumn<QByteArrayList>("arguments");
        QTest::addColumn<QByteArray>("answer"); // the start of it; "" for none: the program starts
        QTest::newRow("--help") << QByteArrayList{"--help"} << QByteArray("Usage: Scrivio [--help] [--version]\n");
        QTest::newRow("-h among the app's") << QByteArrayList{"--demo", "-h"} << QByteArray("Usage: Scrivio");
        QTest::newRow("--version") << QByteArrayList{"--version"} << QByteArray("Scrivio 1.2.3+123\n");
        QTest::newRow("-v") << QByteArrayList{"-v"} << QByteArray("Scrivio 1.2.3+123\n");
        QTest::newRow("the first wins") << QByteArrayList{"--version", "--help"} << QByteArray("Scrivio 1.2.3+123\n");
        QTest::newRow("none") << QByteArrayList{} << QByteArray();
        QTest::newRow("the app's own, unread") << QByteArrayList{"--helpful", "-vv", "help"} << QByteArray();
    }
    void theHostAnswersHelpAndVersionAlone()
    {
        QFETCH(QByteArrayList, arguments);
        QFETCH(QByteArray, answer);
        std::vector<std::string> given;
        for (const QByteArray &argument : arguments)
            given.push_back(argument.toStdString());
        const std::optional<HostAnswer> answered = AnswerHostOption(given, "1.2.3+123");
        QCOMPARE(answered.has_value(), !answer.isEmpty());
        if (answered) {
            QVERIFY2(QByteArray::fromStdString(answered->text).startsWith(answer), answered->text.c_str());
            QCOMPARE(answered->exitCode, 0);
        }
    }

    void theWindowFitsTheScreen_data()
    {
        QTest::addColumn<WindowRect>("workArea");
        QTest::addColumn<int>("frameAllowance");
        QTest::addColumn<WindowRect>("window");
        QTest::newRow("a screen that holds it: as wanted") << WindowRect{0, 0, 1920, 1040} << 40 << kWanted;
        QTest::newRow("exactly held") << WindowRect{0, 0, 1290, 730} << 40 << kWanted;
        QTest::newRow("1024 x 600: shrunk in its aspect, at the same margin")
            << WindowRect{0, 0, 1024, 600} << 0 << WindowRect{10, 10, 1004, 564};
        QTest::newRow("1366 x 768 at 125 %, a task bar below: room for the title bar")
            << WindowRect{0, 0, 1093, 584} << 40 << WindowRect{10, 10, 931, 524};
        QTest::newRow("a panel on top: inside the area")
            << WindowRect{0, 27, 1024, 573} << 0 << WindowRect{10, 27, 1004, 564};
        QTest::newRow("a second screen's area, left of the first")
            << WindowRect{-1024, 0, 1024, 768} << 0 << WindowRect{-1024, 10, 1024, 576};
        QTest::newRow("tiny: the minimum, at the area's corner")
            << WindowRect{0, 0, 320, 240} << 0 << WindowRect{0, 0, 400, 300};
        QTest::newRow("narrow and tall: the width decides")
            << WindowRect{0, 0, 600, 1000} << 0 << WindowRect{10, 10, 580, 326};
        QTest::newRow("no screen known: as wanted") << WindowRect{0, 0, 0, 0} << 0 << kWanted;
    }
    void theWindowFitsTheScreen()
    {
        QFETCH(WindowRect, workArea);
        QFETCH(int, frameAllowance);
        QFETCH(WindowRect, window);
        const WindowRect fitted = FitWindow(kWanted, workArea, kMinimum, frameAllowance);
        const auto shown = [](const WindowRect &rect) -> QByteArray {
            return QByteArray::number(rect.x) + ',' + QByteArray::number(rect.y) + ' ' + QByteArray::number(rect.width)
                + 'x' + QByteArray::number(rect.height);
        };
        QCOMPARE(shown(fitted), shown(window));
    }
};

QTEST_APPLESS_MAIN(TestHostCommon)
#include "test_host_common.moc"
