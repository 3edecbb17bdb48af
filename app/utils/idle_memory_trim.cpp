#include "idle_memory_trim.h"

#include <cstdlib> // defines __GLIBC__ with glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace scrivio {

IdleMemoryTrim::IdleMemoryTrim(std::chrono::milliseconds quiet, QObject *parent)
    : QObject(parent)
{
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(quiet);
    connect(&m_quiet, &QTimer::timeout, this, [] {
#if defined(__GLIBC__)
        malloc_trim(0); // every thread's arena, the free pages inside it as well as at its end
#endif
    });
}

void IdleMemoryTrim::poke()
{
    m_quiet.start();
}

} // namespace scrivio
