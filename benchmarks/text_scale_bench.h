#pragma once

// The measurements bench_text_scale (Scrivio's home screen) and bench_text_floor (a bare
// QPlainTextEdit) share, so that both sides are measured by the same code; see
// benchmarks/text_scale.sh for the command that runs them side by side.

#include <QString>

#include <functional>

class QPlainTextEdit;
class QTextDocument;

namespace scrivio::bench {

struct Options {
    int sizeMegabytes = 0;    // characters of text in the area before measuring, in units of 2^20
    int sizeKilobytes = 0;    // and in units of 2^10, added (bench_text_scale only)
    QString out;              // the file the figures go to ("" : standard error only)
    double lineSpacing = 1.0; // of the home screen's text area (bench_text_scale only)

    qsizetype characters() const { return (qsizetype{sizeMegabytes} << 20) + (qsizetype{sizeKilobytes} << 10); }
};

// --size N, --size-kb N, --out FILE and --line-spacing F; exits with a usage line on anything
// else.
Options parseOptions(int argc, char **argv, const char *program);

// Text of the given number of characters, as a pen delivers it: sentences joined by spaces,
// with some non-ASCII letters. With a paragraph length, the first space after each run of
// at least that many characters is a line break instead.
QString sampleText(qsizetype characters, int paragraphLength = 0);

// The i-th scan of the flood and the 100 small scans: about 200 characters.
QString scanText(int i);

// What is measured: a text area showing document, and how a scan reaches it.
struct Subject {
    QPlainTextEdit *area = nullptr;
    QTextDocument *document = nullptr;
    std::function<void(const QString &)> deliverScan;
    // Untimed, between two keystrokes or before a measurement: lets background work finish.
    std::function<void()> settle;
};

struct Figures {
    double keystrokeMillis = 0;  // median, key press sent until handled (its change included)
    double floodWorstMillis = 0; // worst key press, from its due time until handled
    double floodMedianMillis = 0;
    int floodKeys = 0;
    int floodScans = 0;
    double cpuMicrosPerScan = 0; // main-thread CPU time of 100 scans, per scan
    long peakRssKilobytes = 0;   // ru_maxrss of the process so far
};

// Runs every measurement on subject, in order: keystrokes, the flood, the 100 scans. The
// area gets the focus and its caret is put at the end first.
Figures measure(const Subject &subject);

// Prints the figures to standard error and, with options.out, as one line of
// "name value" pairs to that file.
void report(const char *side, const Options &options, const Figures &figures);

} // namespace scrivio::bench
