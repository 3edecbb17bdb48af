#pragma once

#include "scrivio/platform/text_injector.h"

#include <QThreadPool>

#include <atomic>
#include <memory>

namespace scrivio {

// Typing on Windows: key events sent with SendInput, each character as a KEYEVENTF_UNICODE key,
// which types it whatever keyboard layout the user has. Every Windows desktop can do this.
//
// The keys are sent from a thread of the injector's own, one text after another, so the UI
// thread never waits on SendInput and two texts never mix; they go in chunks, and a run stops
// between two of them (see typeInChunks).
class WindowsTextInjector final : public platform::TextInjector {
public:
    WindowsTextInjector();

    Support support() const override;
    QCoro::Task<Outcome> type(QString text) override;
    void stop() override;

private:
    QThreadPool m_typist;
    // The request to stop of the run under way, shared with the thread that types it.
    std::shared_ptr<std::atomic_bool> m_stopRequested;
};

} // namespace scrivio
