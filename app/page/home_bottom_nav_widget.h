#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

class QToolButton;

namespace scrivio {

class BLEResultProvider;

// The export bar at the bottom of the home screen: TXT, Word (RTF) and PDF. A tap writes the
// scanned text to a file, opens it with the system's application, and tells the user where
// it is only when it could not be opened.
class HomeBottomNavWidget : public QWidget {
    Q_OBJECT
public:
    explicit HomeBottomNavWidget(BLEResultProvider *text, QWidget *parent = nullptr);

    int selectedIndex() const { return m_selectedIndex; }
    QCoro::Task<> _onTabTapped(int index);

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void showSelection();

    BLEResultProvider *m_text;
    int m_selectedIndex = 0;
    QList<QToolButton *> m_entries;
};

} // namespace scrivio
