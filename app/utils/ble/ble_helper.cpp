#include "ble_helper.h"

#include "trusted_pen.h"

namespace scrivio {

BLEHelper BLEHelper::INSTANCE;

void BLEHelper::init(PenLinkTiming timing)
{
    // The new link registers with the Bluetooth client before the old one goes.
    auto link = std::make_unique<WindowsBle2>(timing);
    connect(link.get(), &BLEAbs::statePublished, this, &BLEHelper::statePublished, Qt::DirectConnection);
    connect(link.get(), &BLEAbs::scanReceived, this, &BLEHelper::scanReceived, Qt::DirectConnection);
    connect(link.get(), &BLEAbs::noticeRaised, this, &BLEHelper::noticeRaised, Qt::DirectConnection);
    connect(link.get(), &BLEAbs::penOffered, this, &BLEHelper::penOffered, Qt::DirectConnection);
    connect(link.get(), &BLEAbs::trustChanged, this, &BLEHelper::trustChanged, Qt::DirectConnection);
    m_ble = std::move(link);
}

void BLEHelper::checkBLE()
{
    if (m_ble)
        m_ble->checkBLE();
}

void BLEHelper::resetScan()
{
    if (m_ble)
        m_ble->resetScan();
}

QCoro::Task<bool> BLEHelper::sendData(QString text)
{
    if (!m_ble)
        co_return false;
    co_return co_await m_ble->sendData(text);
}

void BLEHelper::setScanLanguage(const QString &languageId)
{
    if (m_ble)
        m_ble->setScanLanguage(languageId);
}

bool BLEHelper::isOpenBLE() const
{
    return m_ble && m_ble->availability() == BLEAbs::On;
}

void BLEHelper::usePen(const platform::BleScanRecord &record)
{
    if (m_ble) {
        m_ble->usePen(record);
        return;
    }
    TrustedPen::remember({record.deviceId, record.name, true});
    emit trustChanged();
}

void BLEHelper::forgetPen()
{
    if (m_ble) {
        m_ble->forgetPen();
        return;
    }
    if (!TrustedPen::load())
        return;
    TrustedPen::forget();
    emit trustChanged();
}

std::optional<platform::BleScanRecord> BLEHelper::connectedPen() const
{
    return m_ble ? m_ble->connectedPen() : std::nullopt;
}

void BLEHelper::dispose()
{
    if (m_ble)
        m_ble->dispose();
    m_ble.reset();
}

} // namespace scrivio
