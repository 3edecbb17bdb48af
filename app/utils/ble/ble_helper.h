#pragma once

#include "ble_abs.h"
#include "windows_ble2.h"

#include <memory>

namespace scrivio {

// The one way from a screen to the pen. Every call is safe before init and after dispose.
class BLEHelper {
public:
    static BLEHelper INSTANCE;

    // Creates the pen link for the home screen; a link already there is replaced as it is.
    void init(QWidget *context, PenLinkTiming timing = {});
    // Starts the link's check without waiting for it.
    void checkBLE();
    void resetScan();
    // False at once without a link.
    QCoro::Task<bool> sendData(QString text);
    // Whether the link has seen Bluetooth on; asks no Bluetooth stack.
    bool isOpenBLE() const;
    void dispose();

    BLEAbs *ble() const { return m_ble.get(); }

private:
    std::unique_ptr<BLEAbs> m_ble;
};

} // namespace scrivio
