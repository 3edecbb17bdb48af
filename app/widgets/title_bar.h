#pragma once

#include <QWidget>

class QLabel;

namespace scrivio {

// The bar on top of a pushed screen: a back arrow that closes the screen, and the title.
class TitleBar : public QWidget {
    Q_OBJECT
public:
    explicit TitleBar(QWidget *parent = nullptr);
    void setTitle(const QString &title);

signals:
    void back();

private:
    QLabel *m_title;
};

} // namespace scrivio
