#include "utils/idle_memory_trim.h"

#include <QTest>

#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace std::chrono_literals;
using namespace scrivio;

namespace {

constexpr std::size_t kMegabyte = std::size_t{1024} * 1024;

#if defined(__GLIBC__)
void *volatile s_escaped = nullptr;

// Allocates, writes and frees a block where the compiler cannot leave it out.
void useAndFree(std::size_t size)
{
    void *block = std::malloc(size);
    std::memset(block, 1, size);
    s_escaped = block;
    std::free(block);
}

// Free memory at the end of the heap, which the C library keeps for reuse.
std::size_t keptAtTheEnd()
{
    return mallinfo2().keepcost;
}
#endif

} // namespace

class TestIdleMemoryTrim : public QObject {
    Q_OBJECT
private slots:
    void givesFreedMemoryBackOnceQuiet()
    {
#if defined(__GLIBC__)
        // A 16 MB block freed has the next large ones served from the heap, whose end keeps
        // them when they are freed.
        useAndFree(16 * kMegabyte);
        useAndFree(8 * kMegabyte);
        QVERIFY(keptAtTheEnd() >= 8 * kMegabyte);

        IdleMemoryTrim trim(20ms);
        trim.poke();
        QTRY_VERIFY(keptAtTheEnd() < kMegabyte);
#else
        QSKIP("glibc's allocator only");
#endif
    }
};

QTEST_GUILESS_MAIN(TestIdleMemoryTrim)
#include "test_idle_memory_trim.moc"
