#include "scan_announcer.h"

#include "accessible_factory.h"
#include "l10n/s.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace scrivio {

namespace {

// How long an announcement stays in the accessible tree, for a screen reader's review.
constexpr auto kShownFor = 5s;

class ScanAnnouncerAccessible : public QAccessibleWidget {
public:
    explicit ScanAnnouncerAccessible(ScanAnnouncer *announcer)
        : QAccessibleWidget(announcer, QAccessible::Notification)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? static_cast<ScanAnnouncer *>(widget())->message()
                                         : QAccessibleWidget::text(kind);
    }
};

} // namespace

ScanAnnouncer::ScanAnnouncer(QWidget *parent, std::chrono::milliseconds typingQuiet)
    : QWidget(parent)
    , m_typingQuiet(typingQuiet)
{
    installAccessibleInterface<ScanAnnouncer, ScanAnnouncerAccessible>();
    setObjectName(u"scanAnnouncer"_s);
    // Nothing to see or click: it only exists for assistive technology.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 1, 1);
    hide(); // and stays hidden when the window shows, until there is something to say
    m_afterTyping.setSingleShot(true);
    connect(&m_afterTyping, &QTimer::timeout, this, &ScanAnnouncer::announceWaiting);
    m_withdraw.setSingleShot(true);
    m_withdraw.setInterval(kShownFor);
    connect(&m_withdraw, &QTimer::timeout, this, &QWidget::hide);
    qApp->installEventFilter(this);
}

ScanAnnouncer::~ScanAnnouncer()
{
    qApp->removeEventFilter(this);
}

QString ScanAnnouncer::announcement(const QString &scan)
{
    const QString text = scan.simplified();
    if (text.size() <= kWholeScanLength)
        return S::current().text_new_scan(text);
    // Its first words: cut at the last space that keeps at least half of the length spoken.
    qsizetype cut = text.lastIndexOf(u' ', kWholeScanLength);
    if (cut < kWholeScanLength / 2)
        cut = kWholeScanLength;
    return S::current().text_new_scan(text.left(cut) + u'\u2026');
}

void ScanAnnouncer::scanArrived(const QString &scan)
{
    if (scan.trimmed().isEmpty())
        return;
    m_waiting.append(announcement(scan));
    if (typingRecently()) {
        if (!m_afterTyping.isActive())
            m_afterTyping.start(m_typingQuiet);
        return;
    }
    announceWaiting();
}

bool ScanAnnouncer::typingRecently() const
{
    return m_sinceTyping.isValid() && m_sinceTyping.elapsed() < m_typingQuiet.count();
}

bool ScanAnnouncer::eventFilter(QObject *watched, QEvent *event)
{
    // Keys that reach a text field: typing, and also moving through the text to read it.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->testAttribute(Qt::WA_InputMethodEnabled)) {
        m_sinceTyping.start();
    }
    return false;
}

void ScanAnnouncer::announceWaiting()
{
    if (m_waiting.isEmpty())
        return;
    if (typingRecently()) {
        m_afterTyping.start(m_typingQuiet - std::chrono::milliseconds(m_sinceTyping.elapsed()));
        return;
    }
    m_message = m_waiting.join(u' ');
    m_waiting.clear();
    // Shown again, so that assistive technology hears a notification appear with the message.
    hide();
    raise();
    show();
    m_withdraw.start();
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Where Qt can tell screen readers directly (UI Automation on Windows), a polite announcement.
    QAccessibleAnnouncementEvent announcement(this, m_message);
    announcement.setPoliteness(QAccessible::AnnouncementPoliteness::Polite);
    QAccessible::updateAccessibility(&announcement);
#endif
}

} // namespace scrivio
