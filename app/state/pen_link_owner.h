#pragma once

#include "utils/ble/ble_abs.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace scrivio {

class BLEResultProvider;
class BLEStateProvider;
class ScanLibrary;
class TypeIntoAppsProvider;

// The one owner of the pen link, at the app root. The home screen asks it to start the link
// (after its first frame) and to stop it (when it goes); in between the link lives in
// BLEHelper. What the link tells goes, in this order, to the connection state; a scan first to
// the scan library (on disk before anything shows it), then to the scanned text, to typing into
// other programs, and then out of scanReceived to whoever follows the scans. It is the only
// place that speaks the pen's language command.
class PenLinkOwner : public QObject {
    Q_OBJECT
public:
    PenLinkOwner(BLEStateProvider *state, BLEResultProvider *result, TypeIntoAppsProvider *typing,
                 QObject *parent = nullptr);
    // A link still running is disposed of: the app may go before its screens.
    ~PenLinkOwner() override;

    // Creates the pen link and checks Bluetooth.
    QCoro::Task<> start();
    // Once the permissions are granted, the link checks Bluetooth and, when idle, searches for
    // the pen (a refusal is told in a toast instead).
    QCoro::Task<> checkBluetooth();
    // Disposes of the pen link.
    void stop();

    // Tells the link the pen's recognition language, which decides how its scans are joined,
    // and sends the pen the language command; true when every byte of it was written.
    QCoro::Task<bool> sendScanLanguage(QString languageId);
    // The user asked for a search for the pen.
    void resetScan();
    // Whether the link has seen Bluetooth on.
    bool isOpenBLE() const;

    // The user chose this offered pen instead of the remembered one: it is remembered as
    // confirmed and connected, and any other pen disconnected.
    void usePen(const platform::BleScanRecord &record);
    // Forgets the remembered pen and disconnects it; the user's next search (or the next start)
    // takes the first pen it finds.
    void forgetPen();
    // The user said yes to typing the remembered pen's scans into other programs.
    void confirmPenForTyping();
    // The pen connected now, with its name and bond flag as the stack reported them.
    std::optional<platform::BleScanRecord> connectedPen() const;
    // Where every scan is kept before it joins the text; none keeps nothing.
    void setLibrary(ScanLibrary *library) { m_library = library; }

signals:
    // A whole scan, once it is in the scanned text and handed to typing.
    void scanReceived(const QString &text);
    // A pen that is not the remembered one was found; it is not connected (see usePen).
    void penOffered(const scrivio::platform::BleScanRecord &record);
    // The remembered pen was remembered, replaced, forgotten or confirmed.
    void trustChanged();

private:
    // Keeps a scan in the library, with when, in which language and from which pen it came.
    void journal(const QString &text);

    bool m_started = false;
    ScanLibrary *m_library = nullptr;
    QString m_scanLanguage; // the language last told to the link
};

} // namespace scrivio
