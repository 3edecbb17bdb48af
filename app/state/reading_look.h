#pragma once

#include "color_theme_choice.h"

#include <QFont>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace scrivio {

// How the scanned text is shown to be read: its size, font, letter and line spacing and line width, and the
// program's colour theme. Read from the settings when made; a change is stored and told through
// changed(). A size outside what the text area takes, a font family that is not installed or a
// theme not known reads as the default (logged once), and nothing is written back until the user
// chooses.
class ReadingLook : public QObject {
    Q_OBJECT
public:
    // Wide letter spacing, in percent of the font's own.
    static constexpr qreal kWideLetterSpacing = 115;
    // The sizes the zoom keys step through, in points.
    static constexpr double kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 32, 36, 40, 44, 48};

    explicit ReadingLook(QObject *parent = nullptr);

    // The text size in points; none is the interface's own size.
    std::optional<double> textSize() const { return m_textSize; }
    // "" is the interface font.
    const QString &fontFamily() const { return m_fontFamily; }
    // The application's font in the reader's family and size. Scripts the family lacks (CJK,
    // Arabic, Hebrew, Korean) are drawn by Qt's fallback fonts.
    QFont font() const;
    // The reading fonts that come with the program, offered first (addReadingFonts).
    static const QStringList &bundledFamilies();

    // Letters set wide apart, for readers whom crowded letters trouble.
    bool wideLetterSpacing() const { return m_wideLetterSpacing; }
    // At most about this many characters on a line; 0 is the full width.
    int lineWidth() const { return m_lineWidth; }
    // Every line but the one being read, or the caret's, dimmed.
    bool lineFocus() const { return m_lineFocus; }
    // The word being read is marked in its sentence, not alone.
    bool markSentence() const { return m_markSentence; }
    // The line widths offered besides the full width.
    static constexpr int kLineWidths[] = {50, 70, 90};
    // Each line takes this many times its height.
    double lineSpacing() const { return m_lineSpacing; }
    static constexpr double kLineSpacings[] = {1.0, 1.5, 2.0};

    void setTextSize(std::optional<double> points);
    void setWideLetterSpacing(bool wide);
    void setLineWidth(int characters);
    void setLineSpacing(double factor);
    void setLineFocus(bool on);
    void setMarkSentence(bool sentence);
    void setFontFamily(const QString &family);
    ColorTheme colorTheme() const { return m_colorTheme; }
    void setColorTheme(ColorTheme theme);
    // One step up or down kSizes from the size in use (current: the size shown now).
    void zoom(int steps, double current);
    // Back to the interface's size.
    void resetTextSize() { setTextSize(std::nullopt); }

signals:
    void changed();

private:
    std::optional<double> m_textSize;
    QString m_fontFamily;
    bool m_wideLetterSpacing = false;
    int m_lineWidth = 0;
    double m_lineSpacing = 1.0;
    bool m_lineFocus = false;
    bool m_markSentence = false;
    ColorTheme m_colorTheme = ColorTheme::light;
};

} // namespace scrivio
