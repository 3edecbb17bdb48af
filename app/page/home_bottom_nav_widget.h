#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

namespace scrivio {

class BLEResultProvider;
class HighlightToolButton;

// The export bar at the bottom of the home screen: TXT, Word (RTF) and PDF. A tap writes the
// scanned text to a file, opens it with the system's application, and tells the user where
// it is only when it could not be opened. The entry used last stays highlighted. After them,
// "Save as…" saves the text under a name and in a folder the user chooses (saveTextAs).
class HomeBottomNavWidget : public QWidget {
    Q_OBJECT
public:
    explicit HomeBottomNavWidget(BLEResultProvider *text, QWidget *parent = nullptr);

    int selectedIndex() const { return m_selectedIndex; }
    QCoro::Task<> _onTabTapped(int index);
    // Saves the text as the user chooses, in the scan language the PDF export uses.
    QCoro::Task<bool> _onSaveAsTapped();
    // Puts the entries, in their order, next in the tab order after previous.
    void placeInTabOrderAfter(QWidget *previous);

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void showSelection();

    BLEResultProvider *m_text;
    int m_selectedIndex = 0;
    QList<HighlightToolButton *> m_entries; // the quick exports, in the order of selectedIndex
    HighlightToolButton *m_saveAs = nullptr;
};

} // namespace scrivio
