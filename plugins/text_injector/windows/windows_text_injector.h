#pragma once

#include "scrivio/platform/text_injector.h"

#include <QThreadPool>

namespace scrivio {

// Typing on Windows: key events sent with SendInput, each character as a KEYEVENTF_UNICODE key,
// which types it whatever keyboard layout the user has. Every Windows desktop can do this.
//
// The keys are sent from a thread of the injector's own, one text after another, so the UI
// thread never waits on SendInput and two texts never mix.
class WindowsTextInjector final : public platform::TextInjector {
public:
    WindowsTextInjector();

    Support support() const override;
    QCoro::Task<bool> type(QString text) override;

private:
    QThreadPool m_typist;
};

} // namespace scrivio
