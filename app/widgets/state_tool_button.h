#pragma once

#include <QToolButton>

namespace scrivio {

// A tool button with an on/off state that the program sets and assistive technology reads as
// checked or not. A click does not toggle it, and it is drawn the same either way: its icon
// already shows the state.
class StateToolButton : public QToolButton {
    Q_OBJECT
public:
    explicit StateToolButton(QWidget *parent = nullptr);

protected:
    void nextCheckState() override;
    void paintEvent(QPaintEvent *event) override;
};

} // namespace scrivio
