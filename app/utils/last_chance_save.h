#pragma once

#include <QObject>

#include <functional>

namespace scrivio {

// Runs a save on the ways out that skip the normal end of the run: the desktop session asking
// programs to save before it ends them (commitDataRequest), and exit() called from inside the
// event loop (Qt's X11 platform does that when the X server goes away). One at a time; the
// save runs on the UI thread only.
class LastChanceSave : public QObject {
    Q_OBJECT
public:
    explicit LastChanceSave(std::function<void()> save, QObject *parent = nullptr);
    ~LastChanceSave() override;

private:
    static void atExit();

    std::function<void()> m_save;
};

} // namespace scrivio
