// Renders the SVG sources of the images at build time.
//   svg2png SOURCE.svg TARGET.png WIDTH HEIGHT
//   svg2png --gif TARGET.gif WIDTH HEIGHT FRAME_MS FRAME.svg...   (an animated GIF)
#include "gif_writer.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

std::optional<QImage> render(const QString &source, int width, int height)
{
    QSvgRenderer renderer(source);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "svg2png: cannot read %s\n", qPrintable(source));
        return std::nullopt;
    }
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    return image;
}

bool isOpaque(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        if (!std::all_of(row, row + image.width(), [](QRgb pixel) { return qAlpha(pixel) == 255; }))
            return false;
    }
    return true;
}

int usage()
{
    std::fputs("usage: svg2png SOURCE.svg TARGET.png WIDTH HEIGHT\n"
               "       svg2png --gif TARGET.gif WIDTH HEIGHT FRAME_MS FRAME.svg...\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const bool gif = args.value(1) == QLatin1String("--gif");
    bool widthOk = false;
    bool heightOk = false;
    const int width = args.value(3).toInt(&widthOk);
    const int height = args.value(4).toInt(&heightOk);
    if (!widthOk || !heightOk || width <= 0 || height <= 0 || (gif ? args.size() < 7 : args.size() != 5))
        return usage();
    const QString &target = args.at(2);

    if (!gif) {
        const auto image = render(args.at(1), width, height);
        if (!image)
            return 1;
        // An image without transparency is written without an alpha channel: it then decodes
        // straight into the format it is drawn in, with nothing to convert.
        const QImage written = isOpaque(*image) ? image->convertToFormat(QImage::Format_RGB32) : *image;
        if (!written.save(target, "PNG")) {
            std::fprintf(stderr, "svg2png: cannot write %s\n", qPrintable(target));
            return 1;
        }
        return 0;
    }

    const int frameMs = args.at(5).toInt();
    QList<QImage> frames;
    for (const QString &source : args.mid(6)) {
        const auto image = render(source, width, height);
        if (!image)
            return 1;
        frames.append(*image);
    }
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(animatedGif(frames, frameMs)) < 0) {
        std::fprintf(stderr, "svg2png: cannot write %s\n", qPrintable(target));
        return 1;
    }
    return 0;
}
