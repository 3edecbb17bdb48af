#pragma once

#include "ble_abs.h"
#include "pen_frame_reader.h"
#include "scrivio/platform/ble_central.h"
#include "utils/ticker.h"

#include <QPointer>

#include <chrono>
#include <memory>
#include <optional>

namespace scrivio {

// How long the link waits, and on what. The product uses the defaults; tests shorten them or
// pass tickers that follow a clock they move by hand.
struct PenLinkTiming {
    std::chrono::milliseconds scanTick{1000}; // one tick of the 15-tick scan countdown
    std::chrono::milliseconds commandTimeout{15000};
    // Makes the timers of the scan countdown and of a connection attempt.
    TickerFactory makeTicker = makeQtTicker;
};

// The pen link over the platform's Bluetooth LE central: follows the adapter, scans for the
// pen, connects, subscribes to its text, reconnects after a loss, turns notifications into
// scans and writes commands to the pen. The connection state, the scans and what the user is
// to be told go out through BLEAbs's signals.
class WindowsBle2 : public BLEAbs {
    Q_OBJECT
public:
    static constexpr int kScanTicks = 15;

    explicit WindowsBle2(PenLinkTiming timing = {}, QObject *parent = nullptr);

    QCoro::Task<> checkBLE() override;
    void resetScan() override;
    QCoro::Task<bool> sendData(QString text) override;
    void setScanLanguage(const QString &languageId) override;
    void dispose() override;
    Availability availability() const override { return m_availability; }

    ConnectionState connectState() const { return m_connectState; }
    bool scanning() const { return m_scanning; }
    int scanCountdown() const { return m_scanCountdown; }
    const QString &langId() const { return m_frames.language(); }
    // Bytes of the frame being received so far.
    qsizetype receiveBufferSize() const { return m_frames.bufferedBytes(); }

private:
    using Record = platform::BleScanRecord;

    void _initBLE();
    void _startScanDevice();
    void _setScanTimer(bool on);
    void _scanTick();
    void _stopScanDevice();
    QCoro::Task<> _connectDevice(Record record);
    QCoro::Task<> _updateConnectedDevice(Record record);
    // Finds the pen's service and switches its text notifications on; publishes Connected when the
    // services could be listed, and answers whether they could.
    QCoro::Task<bool> _exploreServices(Record record);
    void _restart();
    void _handleAvailability(platform::BleAvailability state);
    void _handleScanResult(const Record &record);
    void _handleConnection(const QString &deviceId, bool connected);
    void _handleValue(const QString &deviceId, const QString &characteristicUuid, const QByteArray &value);
    void _handleReceiverData(const QByteArray &value);
    void _giveUpConnecting(const QString &deviceId);
    // The connection the link worked on is over, or another one begins: the frame being
    // received and any exploration still waiting belong to the old one and are dropped.
    void _forgetConnection();

    // Tells the state, also an unchanged one, and remembers it as the one last told.
    void publish(ConnectionState state);

    std::shared_ptr<platform::BleCentral> m_central;
    PenLinkTiming m_timing;
    bool m_scanning = false;
    ConnectionState m_connectState = NotConnected;
    ConnectionState m_published = NotReported;
    Availability m_availability = Unknown;
    std::optional<Record> m_connectedDevice;
    std::optional<Record> m_connectingDevice;
    PenFrameReader m_frames;   // the frame being received from the connected pen, and the scan language
    int m_connection = 0;      // bumped by _forgetConnection; a wait compares it to know it is still current
    bool m_searchOwed = false; // a lost pen is to be searched for as soon as Bluetooth is on
    std::unique_ptr<Ticker> m_scanTimer;
    std::unique_ptr<Ticker> m_connectTimer; // bounds a connection attempt that never gets an answer
    int m_scanCountdown = kScanTicks;
};

} // namespace scrivio
