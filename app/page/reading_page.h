#pragma once

#include "navigation/page.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace scrivio {

class ReadingLook;
class ScannedTextArea;
class TitleBar;

// How the scanned text is shown: its size, font, letter spacing and line width, and the program's
// colours, chosen from lists, with a preview of a sample text in the chosen look. Every choice
// takes effect at once and is remembered.
class ReadingPage : public Page {
    Q_OBJECT
public:
    explicit ReadingPage(QWidget *parent = nullptr);

    void initState() override;

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    // The lists show the look in use; the preview shows the text in it.
    void showLook();

    TitleBar *m_titleBar;
    QLabel *m_sizeLabel;
    QComboBox *m_size;
    QLabel *m_fontLabel;
    QComboBox *m_font;
    QLabel *m_spacingLabel;
    QComboBox *m_spacing;
    QLabel *m_lineSpacingLabel;
    QComboBox *m_lineSpacing;
    QLabel *m_widthLabel;
    QComboBox *m_width;
    QLabel *m_themeLabel;
    QComboBox *m_theme;
    QCheckBox *m_lineFocus;
    QLabel *m_markLabel;
    QComboBox *m_mark;
    QLabel *m_previewLabel;
    ScannedTextArea *m_preview;
    ReadingLook *m_look = nullptr;
};

} // namespace scrivio
