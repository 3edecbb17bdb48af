#pragma once

#include <QFrame>

namespace scrivio {

// A row that acts as one button: a click anywhere on it, or Enter or Space while it has the
// keyboard focus.
class TapRow : public QFrame {
    Q_OBJECT
public:
    explicit TapRow(QWidget *parent = nullptr);

signals:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace scrivio
