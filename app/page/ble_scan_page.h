#pragma once

#include "navigation/page.h"

class QLabel;

namespace scrivio {

class BLEStateProvider;
class MyFrameWidget;
class TitleBar;

// Shown while the program searches for the pen and connects: an animation and instructions.
// It closes itself when the pen is connected, or when the search failed (with a toast); the
// animation's accessible description tells which, for assistive technology.
class BleScanPage : public Page {
    Q_OBJECT
public:
    explicit BleScanPage(QWidget *parent = nullptr);

    void initState() override;

protected:
    void changeEvent(QEvent *event) override;

private:
    void build();
    void retranslate();
    void close();

    BLEStateProvider *m_state = nullptr;
    // In the order of the screen, which is the order assistive technology reads them in.
    TitleBar *m_titleBar;
    MyFrameWidget *m_animation;
    QLabel *m_searching;
    QLabel *m_instructions;
};

} // namespace scrivio
