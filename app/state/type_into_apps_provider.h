#pragma once

#include "scrivio/platform/text_injector.h"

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
// focus (it would land in Scrivio's own text a second time).
//
// The switch is stored in the settings; stored on where typing cannot work, it stays stored
// but reads as off. The typing service is looked up when it is needed: plug-ins may register
// it after the app has started.
class TypeIntoAppsProvider : public QObject {
    Q_OBJECT
public:
    using Support = platform::TextInjector::Support;

    explicit TypeIntoAppsProvider(QObject *parent = nullptr);

    // Nothing when no typing service is registered.
    std::optional<Support> support() const;
    // Why typing cannot work, in the interface language; "" when it can or there is no service.
    QString unavailableReason() const;
    // The switch as the user sees it: stored on, and typing can work.
    bool isOn() const;

    // Stores the switch; a scan waiting to be typed is dropped when it goes off.
    void setOn(bool on);
    // Tells the user once per run why typing cannot work, when the switch was stored on.
    void tellIfUnavailable();

    // A scan from the pen.
    void typeScan(const QString &text);

signals:
    void changed();

private:
    QCoro::Task<> typeQueue();
    static bool scrivioHasFocus();

    bool m_storedOn;
    bool m_told = false;
    bool m_typing = false;
    std::deque<QString> m_queue;
};

} // namespace scrivio
