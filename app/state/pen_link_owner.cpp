/*
 * Joins BLEHelper::INSTANCE to the providers: its signals go out to them and to this object's own
 * signals, and calls made here go back to it. A scan passes through journal(), the result
 * provider, typing and then scanReceived. start() and stop() enclose the link's use, and m_started
 * tells the destructor whether a stop is still due. sendScanLanguage() also sets the language that
 * journal() writes into later scans.
 */
#include "pen_link_owner.h"

#include "l10n/s.h"
#include "state/ble_result_provider.h"
#include "state/ble_state_provider.h"
#include "state/scan_library.h"
#include "state/type_into_apps_provider.h"
#include "utils/ble/ble_helper.h"
#include "utils/ble/pen_protocol.h"
#include "utils/ble/permission_check.h"
#include "utils/ble/trusted_pen.h"
#include "utils/ui_utils.h"

namespace scrivio {

namespace {

// The words for what the pen link tells, in the current interface language.
QString noticeText(BLEAbs::Notice notice)
{
    // Without a default case a compiler can warn of a notice that has no words here; the return
    // below covers values outside the enum.
    switch (notice) {
    case BLEAbs::Notice::BluetoothOff:
        return S::current().text_ble_turn_off();
    case BLEAbs::Notice::BluetoothUnavailable:
        return S::current().text_ble_unavailable();
    case BLEAbs::Notice::PenConnected:
        return S::current().hint_ble_connected();
    }
    return QString();
}

} // namespace

PenLinkOwner::PenLinkOwner(BLEStateProvider *state, BLEResultProvider *result, TypeIntoAppsProvider *typing,
                           QObject *parent)
    : QObject(parent)
{
    // Through the facade: the links it makes later are heard as well. Direct connections keep
    // the link's log lines, the text and the toast in order.
    BLEHelper &pen = BLEHelper::INSTANCE;
    // Qt calls the slots of one signal in the order they were connected, so the order of the
    // scanReceived connections below is the order in which a scan is handled.
    connect(&pen, &BLEHelper::statePublished, state, &BLEStateProvider::updateState, Qt::DirectConnection);
    // Kept first: a scan is on disk before it is shown, typed or spoken.
    connect(&pen, &BLEHelper::scanReceived, this, &PenLinkOwner::journal, Qt::DirectConnection);
    connect(&pen, &BLEHelper::scanReceived, result, &BLEResultProvider::updateState, Qt::DirectConnection);
    // After the scanned text: the scan is kept whatever happens to its typing.
    connect(&pen, &BLEHelper::scanReceived, typing, &TypeIntoAppsProvider::typeScan, Qt::DirectConnection);
    connect(&pen, &BLEHelper::scanReceived, this, &PenLinkOwner::scanReceived, Qt::DirectConnection);
    // Passing this as the context ends the connection along with this object, although the lambda
    // uses none of its members.
    connect(
        &pen, &BLEHelper::noticeRaised, this, [](BLEAbs::Notice notice) { UIUtils::showToast(noticeText(notice)); },
        Qt::DirectConnection);
    connect(&pen, &BLEHelper::penOffered, this, &PenLinkOwner::penOffered, Qt::DirectConnection);
    connect(&pen, &BLEHelper::trustChanged, this, &PenLinkOwner::trustChanged, Qt::DirectConnection);
}

PenLinkOwner::~PenLinkOwner()
{
    if (m_started)
        stop();
}

QCoro::Task<> PenLinkOwner::start()
{
    // Set before the first suspension, so that destroying this object during the permission
    // request still disposes of the link.
    m_started = true;
    BLEHelper::INSTANCE.init();
    co_await checkBluetooth();
}

QCoro::Task<> PenLinkOwner::checkBluetooth()
{
    // Without the permission nothing more happens here; checkBluetooth() can be called again
    // later.
    if (co_await permissionsForBluetooth())
        BLEHelper::INSTANCE.checkBLE();
}

void PenLinkOwner::stop()
{
    // Cleared so that the destructor does not dispose of the link a second time.
    m_started = false;
    BLEHelper::INSTANCE.dispose();
}

QCoro::Task<bool> PenLinkOwner::sendScanLanguage(QString languageId)
{
    // Set before the command is sent, so later scans are labelled with this language even if
    // sending fails; the result speaks only for the sending.
    m_scanLanguage = languageId;
    BLEHelper::INSTANCE.setScanLanguage(languageId);
    co_return co_await BLEHelper::INSTANCE.sendData(pen_protocol::kLanguageCommandPrefix + languageId);
}

void PenLinkOwner::resetScan()
{
    BLEHelper::INSTANCE.resetScan();
}

bool PenLinkOwner::isOpenBLE() const
{
    return BLEHelper::INSTANCE.isOpenBLE();
}

void PenLinkOwner::usePen(const platform::BleScanRecord &record)
{
    BLEHelper::INSTANCE.usePen(record);
}

void PenLinkOwner::forgetPen()
{
    BLEHelper::INSTANCE.forgetPen();
}

void PenLinkOwner::confirmPenForTyping()
{
    std::optional<TrustedPen> pen = TrustedPen::load();
    // With no remembered pen, or one already confirmed, nothing is written and no signal goes out.
    if (!pen || pen->confirmed)
        return;
    pen->confirmed = true;
    // The loaded pen is a local copy, so the confirmation lasts only once it is stored again.
    TrustedPen::remember(*pen);
    emit trustChanged();
}

void PenLinkOwner::journal(const QString &text)
{
    if (!m_library || text.isEmpty())
        return;
    LibraryScan scan;
    // The clock is read once, so time and offset belong to the same moment: 14:05 at two hours
    // ahead of UTC is kept as 12:05 and 7200.
    const QDateTime now = QDateTime::currentDateTime();
    scan.time = now.toUTC();
    scan.utcOffset = now.offsetFromUtc();
    scan.languageId = m_scanLanguage;
    // With no pen connected the device fields keep their defaults, and the scan is still
    // journaled.
    if (const auto pen = connectedPen()) {
        scan.deviceId = pen->deviceId;
        scan.deviceName = pen->name;
    }
    scan.text = text;
    m_library->journal(scan);
}

std::optional<platform::BleScanRecord> PenLinkOwner::connectedPen() const
{
    return BLEHelper::INSTANCE.connectedPen();
}

} // namespace scrivio
