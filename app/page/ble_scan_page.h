#pragma once

#include "navigation/page.h"
#include "scrivio/platform/ble_central.h"

#include <QCoro/QCoroTask>
#include <QStringList>

class QLabel;

namespace scrivio {

class BLEStateProvider;
class MyFrameWidget;
class PenLinkOwner;
class RowList;
class TitleBar;

// Shown while the program searches for the pen and connects: an animation and instructions.
// It closes itself when the pen is connected, or when the search failed (with a toast); the
// animation's accessible description tells which, for assistive technology. Pens other than the
// remembered one are never connected by themselves: they are listed here as "another pen", and
// choosing one asks whether to use it instead.
class BleScanPage : public Page {
    Q_OBJECT
public:
    explicit BleScanPage(QWidget *parent = nullptr);

    void initState() override;

protected:
    void changeEvent(QEvent *event) override;

    // Asks whether to use the offered pen instead of the remembered one; true when it is used.
    QCoro::Task<bool> _chooseOtherPen(platform::BleScanRecord pen);

private:
    void build();
    void offerPen(const platform::BleScanRecord &pen);
    void retranslate();
    void close();

    BLEStateProvider *m_state = nullptr;
    PenLinkOwner *m_penLink = nullptr;
    QStringList m_offered; // the device ids listed as other pens
    // In the order of the screen, which is the order assistive technology reads them in.
    TitleBar *m_titleBar;
    MyFrameWidget *m_animation;
    QLabel *m_searching;
    QLabel *m_instructions;
    RowList *m_otherPens;
};

} // namespace scrivio
