#pragma once

#include "navigation/page.h"

#include <QCoro/QCoroTask>

class QLabel;

namespace scrivio {

class TapRow;
class TitleBar;

// The settings menu: the interface language and the about screen.
class setPage : public Page {
    Q_OBJECT
public:
    explicit setPage(QWidget *parent = nullptr);

    void initState() override;
    QString languageName = QStringLiteral("English");

    QCoro::Task<> openInterfaceLanguage();

protected:
    void changeEvent(QEvent *event) override;

private:
    void build();
    void showLanguageName();

    TitleBar *m_titleBar;
    QLabel *m_languageLabel;
    QLabel *m_languageName;
    QLabel *m_aboutLabel;
    TapRow *m_languageEntry;
    TapRow *m_aboutEntry;
};

} // namespace scrivio
