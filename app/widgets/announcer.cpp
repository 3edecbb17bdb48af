#include "announcer.h"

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

class AnnouncerAccessible : public QAccessibleWidget {
public:
    explicit AnnouncerAccessible(Announcer *announcer)
        : QAccessibleWidget(announcer, QAccessible::Notification)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? static_cast<Announcer *>(widget())->message()
                                         : QAccessibleWidget::text(kind);
    }
};

} // namespace

Announcer::Announcer(QWidget *parent, std::chrono::milliseconds typingQuiet)
    : QWidget(parent)
    , m_typingQuiet(typingQuiet)
{
    installAccessibleInterface<Announcer, AnnouncerAccessible>();
    setObjectName(u"announcer"_s);
    // Nothing to see or click: it only exists for assistive technology.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 1, 1);
    hide(); // and stays hidden when the window shows, until there is something to say
    m_afterTyping.setSingleShot(true);
    connect(&m_afterTyping, &QTimer::timeout, this, &Announcer::announceWaiting);
    m_withdraw.setSingleShot(true);
    m_withdraw.setInterval(kShownFor);
    connect(&m_withdraw, &QTimer::timeout, this, &QWidget::hide);
    qApp->installEventFilter(this);
}

Announcer::~Announcer()
{
    qApp->removeEventFilter(this);
}

QString Announcer::announcement(const QString &scan)
{
    return S::current().text_new_scan(firstWords(scan.simplified(), kWholeScanLength));
}

QString Announcer::firstWords(const QString &text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    // Cut at the last space that keeps at least half of the length spoken.
    qsizetype cut = text.lastIndexOf(u' ', length);
    if (cut < length / 2)
        cut = length;
    return text.left(cut) + u'\u2026';
}

void Announcer::scanArrived(const QString &scan)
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

bool Announcer::typingRecently() const
{
    return m_sinceTyping.isValid() && m_sinceTyping.elapsed() < m_typingQuiet.count();
}

bool Announcer::eventFilter(QObject *watched, QEvent *event)
{
    // Keys that reach a text field: typing, and also moving through the text to read it.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->testAttribute(Qt::WA_InputMethodEnabled)) {
        m_sinceTyping.start();
    }
    return false;
}

void Announcer::announceWaiting()
{
    if (m_waiting.isEmpty())
        return;
    if (typingRecently()) {
        m_afterTyping.start(m_typingQuiet - std::chrono::milliseconds(m_sinceTyping.elapsed()));
        return;
    }
    const QString message = m_waiting.join(u' ');
    m_waiting.clear();
    present(message);
}

void Announcer::announce(const QString &message)
{
    if (!message.trimmed().isEmpty())
        present(message);
}

void Announcer::present(const QString &message)
{
    m_message = message;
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
