#pragma once

#include <QAbstractButton>

namespace scrivio {

// A link drawn as underlined text in the link colour that acts as a button: clicked by the
// mouse, or by Space, Enter or Return while it has the keyboard focus, which it shows with the
// focus ring. To assistive technology it is a link named by its text.
class LinkButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit LinkButton(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace scrivio
