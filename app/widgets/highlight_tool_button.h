#pragma once

#include <QToolButton>

namespace scrivio {

// A tool button that can be shown highlighted (drawn pressed in, as a checked tool button is)
// while staying a plain button: for the export entry used last, which is no checked choice.
class HighlightToolButton : public QToolButton {
    Q_OBJECT
public:
    using QToolButton::QToolButton;

    void setHighlighted(bool highlighted);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_highlighted = false;
};

} // namespace scrivio
