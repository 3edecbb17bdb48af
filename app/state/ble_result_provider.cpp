#include "ble_result_provider.h"

#include "scanned_text_document.h"

#include <QPlainTextDocumentLayout>
#include <QTextDocument>

namespace scrivio {

BLEResultProvider::BLEResultProvider(QObject *parent)
    : QObject(parent)
    , m_document(new QTextDocument(this))
{
    m_document->setDocumentLayout(new QPlainTextDocumentLayout(m_document));
}

QString BLEResultProvider::text() const
{
    return scanned_text::text(m_document);
}

void BLEResultProvider::updateState(const QString &text)
{
    if (!text.isEmpty()) {
        m_appending = true;
        scanned_text::append(m_document, text);
        m_appending = false;
    }
    emit changed();
}

} // namespace scrivio
