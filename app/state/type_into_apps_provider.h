#pragma once

#include "scrivio/platform/text_injector.h"
#include "utils/ble/trusted_pen.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <deque>
#include <memory>
#include <optional>

namespace scrivio {

// Typing scans into other programs: the switch for it, whether this desktop can, and the
// typing itself. Every scan from the pen comes here as well as to the scanned text; while
// the switch is on and typing can work, it is typed into the program that has the keyboard
// focus: one scan at a time, in the order they arrived, and none while Scrivio itself has the
// focus (it would land in Scrivio's own text a second time). Only a scan's printable text is
// typed (see typedText). When Scrivio gets the focus while a scan is being typed, the typing
// stops at once; a stopped typing drops the scans waiting after it.
//
// Scans are typed only from the remembered pen once the user confirmed it: the stored record
// is read at each scan, and while it is missing or unconfirmed nothing is typed and the user is
// asked once (confirmationWanted, then answerConfirmation).
//
// The switch is stored in the settings; stored on where typing cannot work, it stays stored
// but reads as off. The typing service is looked up when it is needed: plug-ins may register
// it after the app has started.
class TypeIntoAppsProvider : public QObject {
    Q_OBJECT
public:
    using Support = platform::TextInjector::Support;

    // A scan whose typed text is longer (in UTF-16 units) is kept in the text only.
    static constexpr qsizetype kMaxTypedLength = 8192;
    // Scans waiting while one is typed; beyond it the oldest waiting ones are dropped.
    static constexpr std::size_t kMaxWaitingScans = 16;

    explicit TypeIntoAppsProvider(QObject *parent = nullptr);

    // Nothing when no typing service is registered.
    std::optional<Support> support() const;
    // Why typing cannot work, in the interface language; "" when it can or there is no service.
    QString unavailableReason() const;
    // The switch as the user sees it: stored on, and typing can work.
    bool isOn() const;

    // Stores the switch; a scan waiting to be typed is dropped when it goes off. Switched on
    // with an unconfirmed pen remembered, the user is asked to confirm it.
    void setOn(bool on);
    // Tells the user once per run why typing cannot work, when the switch was stored on.
    void tellIfUnavailable();

    // A scan from the pen.
    void typeScan(const QString &text);

    // The user's answer to confirmationWanted: yes stores the remembered pen as confirmed and
    // its next scans are typed; no keeps typing off for that pen in this run, without asking
    // again (but for switching typing on).
    void answerConfirmation(bool yes);

signals:
    void changed();
    // Typing waits for the user to confirm this pen (both "" when none is remembered).
    void confirmationWanted(const QString &penName, const QString &penId);

private:
    struct Waiting {
        QString scan;
        QString typed;
    };

    bool penConfirmed();
    void askToConfirm(const TrustedPen &pen);
    QCoro::Task<> typeQueue();
    void tellDropped();
    void stopForScrivio();
    static bool scrivioHasFocus();

    bool m_storedOn;
    bool m_told = false;
    bool m_typing = false;
    std::deque<Waiting> m_queue;
    int m_dropped = 0; // for a full queue, not logged yet
    // The service typing now, for stopping it.
    std::shared_ptr<platform::TextInjector> m_typingNow;
    // The pen asked about, while the question is open.
    std::optional<TrustedPen> m_asked;
    // The id of the pen the user said no to in this run.
    std::optional<QString> m_refused;
};

} // namespace scrivio
