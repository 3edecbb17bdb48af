#pragma once

#include "ble_abs.h"
#include "windows_ble2.h"

#include <memory>

namespace scrivio {

// The one way from a screen to the pen. It owns the pen link and passes on what the link
// tells as its own signals, so that the app root wires them once whatever link comes and
// goes. Every call is safe before init and after dispose.
class BLEHelper : public QObject {
    Q_OBJECT
public:
    static BLEHelper INSTANCE;

    // Creates the pen link; a link already there is replaced as it is.
    void init(PenLinkTiming timing = {});
    // Starts the link's check without waiting for it.
    void checkBLE();
    void resetScan();
    // False at once without a link.
    QCoro::Task<bool> sendData(QString text);
    void setScanLanguage(const QString &languageId);
    // Whether the link has seen Bluetooth on; asks no Bluetooth stack.
    bool isOpenBLE() const;
    void dispose();

    // See BLEAbs. Without a link the remembered pen is still replaced or forgotten.
    void usePen(const platform::BleScanRecord &record);
    void forgetPen();
    std::optional<platform::BleScanRecord> connectedPen() const;

    BLEAbs *ble() const { return m_ble.get(); }

signals:
    // Those of the current link (see BLEAbs).
    void statePublished(scrivio::ConnectionState state);
    void scanReceived(const QString &text);
    void noticeRaised(scrivio::BLEAbs::Notice notice);
    void penOffered(const scrivio::platform::BleScanRecord &record);
    void trustChanged();

private:
    std::unique_ptr<BLEAbs> m_ble;
};

} // namespace scrivio
