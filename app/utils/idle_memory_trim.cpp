#include "idle_memory_trim.h"

#include <cstdlib> // defines __GLIBC__ with glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace scrivio {

namespace {

void trimTheHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0); // every thread's arena, the free pages inside it as well as at its end
#endif
}

} // namespace

IdleMemoryTrim::IdleMemoryTrim(std::chrono::milliseconds quiet, QObject *parent)
    : IdleMemoryTrim(quiet, trimTheHeap, parent)
{
}

IdleMemoryTrim::IdleMemoryTrim(std::chrono::milliseconds quiet, std::function<void()> trim, QObject *parent)
    : QObject(parent)
    , m_quiet(quiet)
    , m_trim(std::move(trim))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &IdleMemoryTrim::checkQuiet);
}

void IdleMemoryTrim::poke()
{
    m_sinceLastPoke.start();
    if (!m_timer.isActive())
        m_timer.start(m_quiet);
}

void IdleMemoryTrim::checkQuiet()
{
    // Pokes since the timer started moved the deadline: wait for the rest of the quiet time.
    const std::chrono::milliseconds quietFor(m_sinceLastPoke.elapsed());
    if (quietFor < m_quiet) {
        m_timer.start(m_quiet - quietFor);
        return;
    }
    m_trim();
}

} // namespace scrivio
