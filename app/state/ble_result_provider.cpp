#include "ble_result_provider.h"

#include "scanned_text_document.h"
#include "scanned_text_history.h"
#include "unlaid_text_layout.h"

#include <QTextCursor>
#include <QTextDocument>

namespace scrivio {

BLEResultProvider::BLEResultProvider(QObject *parent)
    : QObject(parent)
    , m_document(new QTextDocument(this))
    , m_history(new ScannedTextHistory(m_document, this))
{
    m_document->setDocumentLayout(new UnlaidTextLayout(m_document));
}

QString BLEResultProvider::text() const
{
    return scanned_text::text(m_document);
}

void BLEResultProvider::updateState(const QString &text)
{
    const int from = m_document->characterCount() - 1;
    if (!text.isEmpty()) {
        emit scanAboutToBeAppended();
        m_appending = true;
        m_history->appendScan(text);
        m_appending = false;
    }
    emit changed();
    if (const int to = m_document->characterCount() - 1; to > from)
        emit scanAppended(from, to);
}

void BLEResultProvider::clear()
{
    QTextCursor all(m_document);
    all.select(QTextCursor::Document);
    const auto step = m_history->userEdit(all);
    scanned_text::clear(m_document);
}

} // namespace scrivio
