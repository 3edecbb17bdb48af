#pragma once

#include "ble_abs.h"
#include "pen_frame_reader.h"
#include "scrivio/platform/ble_central.h"
#include "utils/ticker.h"

#include <QPointer>
#include <QSet>

#include <chrono>
#include <memory>
#include <optional>

namespace scrivio {

// How long the link waits, and on what. The product uses the defaults; tests shorten them or
// pass tickers that follow a clock they move by hand.
struct PenLinkTiming {
    std::chrono::milliseconds scanTick{1000}; // one tick of the 15-tick scan countdown
    std::chrono::milliseconds commandTimeout{15000};
    // A failed connection is tried again after firstRetry, then after twice as long each time,
    // up to lastRetry.
    std::chrono::milliseconds firstRetry{1000};
    std::chrono::milliseconds lastRetry{30000};
    // Makes the timers of the scan countdown, of a connection attempt and of its retry.
    TickerFactory makeTicker = makeQtTicker;
};

// The pen link over the platform's Bluetooth LE central: follows the adapter, scans for the
// pen, connects, subscribes to its text, reconnects after a loss, turns notifications into
// scans and writes commands to the pen. The connection state, the scans and what the user is
// to be told go out through BLEAbs's signals.
//
// The pen has no pairing of its own, so the link trusts on first use: the first pen connected
// is remembered (TrustedPen) and from then on only that device is connected by itself; any
// other pen is offered (penOffered) for the user to choose. A failed connection is tried again
// after a growing delay rather than at once.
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
    void usePen(const platform::BleScanRecord &record) override;
    void forgetPen() override;
    std::optional<platform::BleScanRecord> connectedPen() const override;

    ConnectionState connectState() const { return m_connectState; }
    bool scanning() const { return m_scanning; }
    int scanCountdown() const { return m_scanCountdown; }
    // The wait before a failed connection is tried again; zero when none failed.
    std::chrono::milliseconds retryDelay() const { return m_retryDelay; }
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
    void _handleConnection(const QString &deviceId, bool connected, const QString &error);
    void _handleValue(const QString &deviceId, const QString &characteristicUuid, const QByteArray &value);
    void _handleReceiverData(const QByteArray &value);
    void _giveUpConnecting(const QString &deviceId);
    // Whether the trust rules let the link connect this pen by itself; offers it when not.
    bool _mayConnect(const Record &record);
    // The connection is up: a first pen is remembered, and failures are forgotten.
    void _connectionUp();
    // Drops the connection to the pen connected or being connected, if any, without searching again.
    void _dropPen();
    // A connection attempt to deviceId failed: it is tried again after the next delay.
    void _connectFailed(const QString &deviceId, const QString &reason);
    void _retry();
    void _resetRetry();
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
    std::unique_ptr<Ticker> m_retryTimer;   // the wait after a failed connection
    bool m_retryPending = false;            // no pen is connected until m_retryTimer fires
    std::optional<Record> m_retryDevice;    // the pen last seen while waiting, connected when it fires
    std::chrono::milliseconds m_retryDelay{0};
    QString m_failedDevice; // the device and reason of the last failure, and how often in a row
    QString m_failure;
    int m_failures = 0;
    bool m_userSearch = false;   // the user asked for this search (resetScan)
    bool m_awaitingUser = false; // a pen was forgotten: none is connected until the user searches
    QSet<QString> m_offered;     // the devices offered in this search
    int m_scanCountdown = kScanTicks;
};

} // namespace scrivio
