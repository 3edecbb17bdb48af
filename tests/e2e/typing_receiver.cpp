// typing_receiver OUTPUT: another program for the typing test, a text field in a window of its
// own. It writes its whole text to OUTPUT when it is shown (empty) and after every change.
#include <QApplication>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: typing_receiver OUTPUT\n", stderr);
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    QPlainTextEdit field;
    field.setWindowTitle(QStringLiteral("Typing receiver"));
    const auto save = [&field, &output] {
        QSaveFile file(output);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(field.toPlainText().toUtf8());
            file.commit();
        }
    };
    QObject::connect(&field, &QPlainTextEdit::textChanged, save);
    field.resize(500, 300);
    field.show();
    QTimer::singleShot(0, save);
    return app.exec();
}
