#include "last_chance_save.h"

#include "utils/logger_utils.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QThread>

#include <cstdlib>
#include <utility>

using namespace Qt::StringLiterals;

namespace scrivio {

namespace {

LastChanceSave *s_current = nullptr;
bool s_atExitRegistered = false;

} // namespace

LastChanceSave::LastChanceSave(std::function<void()> save, QObject *parent)
    : QObject(parent)
    , m_save(std::move(save))
{
    s_current = this;
    // Registered late, after the libraries' own: it runs before their objects are destroyed.
    if (!s_atExitRegistered)
        s_atExitRegistered = std::atexit(&LastChanceSave::atExit) == 0;
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) {
            LoggerUtils::d(u"session end: save"_s);
            m_save();
        });
    }
}

LastChanceSave::~LastChanceSave()
{
    if (s_current == this)
        s_current = nullptr;
}

void LastChanceSave::atExit()
{
    // Still there at exit: the run did not end the normal way, which destroys it first.
    LastChanceSave *const current = std::exchange(s_current, nullptr);
    if (!current || !QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    LoggerUtils::d(u"exit without the event loop ending: save"_s);
    current->m_save();
}

} // namespace scrivio
