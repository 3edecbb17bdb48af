#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace scrivio {

// The bar on top of a pushed screen: a back arrow that closes the screen (Escape does too), and
// the title.
class TitleBar : public QWidget {
    Q_OBJECT
public:
    explicit TitleBar(QWidget *parent = nullptr);
    void setTitle(const QString &title);
    QToolButton *backButton() const { return m_back; }

signals:
    void back();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    QLabel *m_title;
    QToolButton *m_back = nullptr;
};

} // namespace scrivio
