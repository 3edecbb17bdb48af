// The floor of bench_text_scale: a bare Qt window of Scrivio's size with a plain
// QPlainTextEdit, holding the same text in paragraphs of the same length, and receiving the
// same scans appended at the end in one edit each. Both are run side by side, each size in a
// process of its own, by
//   benchmarks/text_scale.sh [BUILD_DIR]
// or one size by hand: bench_text_floor --size 10 [--out FILE].
#include "text_scale_bench.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWidget>

using namespace Qt::StringLiterals;
using namespace scrivio;

namespace {

// The paragraph length of Scrivio's scanned text (scanned_text::kSoftJoinLength).
constexpr int kParagraphLength = 2000;

} // namespace

int main(int argc, char **argv)
{
    const bench::Options options = bench::parseOptions(argc, argv, "bench_text_floor");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(u"A bare window"_s, &window));
    auto *area = new QPlainTextEdit(&window);
    layout->addWidget(area);
    area->setPlainText(bench::sampleText(qsizetype{options.sizeMegabytes} * 1024 * 1024, kParagraphLength));
    window.resize(1280, 720);
    window.show();
    QCoreApplication::processEvents();

    QTextDocument *document = area->document();
    const auto deliverScan = [document](const QString &scan) {
        QTextCursor cursor(document);
        cursor.movePosition(QTextCursor::End);
        cursor.beginEditBlock();
        if (cursor.block().length() > kParagraphLength)
            cursor.insertBlock();
        else if (!document->isEmpty())
            cursor.insertText(u" "_s);
        cursor.insertText(scan);
        cursor.endEditBlock();
    };
    const bench::Figures figures =
        bench::measure({area, document, deliverScan, [] { QCoreApplication::processEvents(); }});
    bench::report("floor", options, figures);
    return 0;
}
