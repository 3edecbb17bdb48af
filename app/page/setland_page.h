#pragma once

#include "navigation/page.h"

namespace scrivio {

class RowList;
class TitleBar;

// The interface language: six rows, each name in its own language. A tap switches the whole
// interface at once, stores the choice for the next start and returns the chosen name.
class setlandPage : public Page {
    Q_OBJECT
public:
    explicit setlandPage(QWidget *parent = nullptr);

    void initState() override;
    QString currentLanguageName;

    void choose(int position);

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    TitleBar *m_titleBar = nullptr;
    RowList *m_list = nullptr;
};

} // namespace scrivio
