#pragma once

#include <QFrame>

namespace scrivio {

// A row that acts as one button: a click anywhere on it, or Enter, Return or Space while it has
// the keyboard focus, which it shows with the focus ring. To assistive technology it is a button
// named by its accessible name, or a list item when it is one of a list of choices; what it shows
// inside (labels, the selection mark) is all in that name.
class TapRow : public QFrame {
    Q_OBJECT
public:
    explicit TapRow(QWidget *parent = nullptr);

    // One of a list of choices rather than a button of its own.
    void setListItem(bool listItem);
    bool isListItem() const { return m_listItem; }
    // The row of the current choice, the one with the selection mark.
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    // What a tap does.
    void activate();

signals:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_listItem = false;
    bool m_selected = false;
};

} // namespace scrivio
