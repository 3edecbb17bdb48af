#include "gif_writer.h"

namespace {

void appendWord(QByteArray &out, int value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

// LZW with 8-bit symbols, kept at 9-bit codes by clearing the table before it grows: larger
// than real compression, but valid and simple, and these icons are tiny.
QByteArray lzwData(const QImage &indexed)
{
    constexpr int kClear = 256;
    constexpr int kEnd = 257;
    QByteArray packed;
    quint32 bits = 0;
    int bitCount = 0;
    const auto putCode = [&](int code) {
        bits |= quint32(code) << bitCount;
        bitCount += 9;
        while (bitCount >= 8) {
            packed.append(char(bits & 0xFF));
            bits >>= 8;
            bitCount -= 8;
        }
    };
    putCode(kClear);
    int sinceClear = 0;
    for (int y = 0; y < indexed.height(); ++y) {
        const uchar *row = indexed.constScanLine(y);
        for (int x = 0; x < indexed.width(); ++x) {
            if (sinceClear == 250) {
                putCode(kClear);
                sinceClear = 0;
            }
            putCode(row[x]);
            ++sinceClear;
        }
    }
    putCode(kEnd);
    if (bitCount > 0)
        packed.append(char(bits & 0xFF));

    QByteArray blocks;
    blocks.append(char(8)); // minimum code size
    for (qsizetype offset = 0; offset < packed.size(); offset += 255) {
        const QByteArray block = packed.mid(offset, 255);
        blocks.append(char(block.size()));
        blocks.append(block);
    }
    blocks.append(char(0));
    return blocks;
}

} // namespace

QByteArray animatedGif(const QList<QImage> &frames, int delayMs)
{
    if (frames.isEmpty())
        return {};
    // One palette for all frames, from the frames side by side.
    const QSize size = frames.first().size();
    QImage strip(size.width() * frames.size(), size.height(), QImage::Format_RGB32);
    for (qsizetype i = 0; i < frames.size(); ++i) {
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                strip.setPixel(int(i) * size.width() + x, y, frames.at(i).pixel(x, y));
    }
    QList<QRgb> palette = strip.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither).colorTable();
    palette.resize(256, qRgb(0, 0, 0));

    QByteArray gif("GIF89a");
    appendWord(gif, size.width());
    appendWord(gif, size.height());
    gif.append(char(0xF7)); // global colour table of 256 entries
    gif.append(char(0));
    gif.append(char(0));
    for (QRgb color : palette) {
        gif.append(char(qRed(color)));
        gif.append(char(qGreen(color)));
        gif.append(char(qBlue(color)));
    }
    gif.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19); // loop for ever
    for (const QImage &frame : frames) {
        gif.append("\x21\xF9\x04\x04", 4); // graphic control: keep the frame
        appendWord(gif, delayMs / 10);
        gif.append(char(0));
        gif.append(char(0));
        gif.append(char(0x2C));
        appendWord(gif, 0);
        appendWord(gif, 0);
        appendWord(gif, size.width());
        appendWord(gif, size.height());
        gif.append(char(0));
        gif.append(lzwData(frame.convertToFormat(QImage::Format_Indexed8, palette, Qt::ThresholdDither)));
    }
    gif.append(char(0x3B));
    return gif;
}
