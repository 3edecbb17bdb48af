// The floor benchmarks/startup.sh measures Scrivio against: a bare Qt Widgets window of
// Scrivio's size (1280x720) with a label and a text edit, and nothing else.
#include <QApplication>
#include <QLabel>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare window"));
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("A bare window"), &window));
    layout->addWidget(new QTextEdit(&window));
    window.resize(1280, 720);
    window.show();
    return QApplication::exec();
}
