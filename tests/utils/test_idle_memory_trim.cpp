#include "utils/idle_memory_trim.h"

#include <QElapsedTimer>
#include <QTest>

#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace std::chrono_literals;
using namespace scrivio;

// AddressSanitizer brings an allocator of its own, which keeps no memory at glibc's heap end.
#if defined(__SANITIZE_ADDRESS__)
#define SCRIVIO_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SCRIVIO_OWN_ALLOCATOR 1
#endif
#endif

namespace {

#if defined(__GLIBC__) && !defined(SCRIVIO_OWN_ALLOCATOR)
constexpr std::size_t kMegabyte = std::size_t{1024} * 1024;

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
#if defined(__GLIBC__) && !defined(SCRIVIO_OWN_ALLOCATOR)
        // A 16 MB block freed has the next large ones served from the heap, whose end keeps
        // them when they are freed.
        useAndFree(16 * kMegabyte);
        useAndFree(8 * kMegabyte);
        QVERIFY(keptAtTheEnd() >= 8 * kMegabyte);

        IdleMemoryTrim trim(20ms);
        trim.poke();
        QTRY_VERIFY(keptAtTheEnd() < kMegabyte);
#else
        QSKIP("glibc's own allocator only");
#endif
    }

    // Work that goes on for longer than the quiet time gives no trim while it lasts, and one
    // once it ends; new work after that gives one more.
    void aFloodOfPokesGivesOneTrimAfterItsEnd()
    {
        int trims = 0;
        IdleMemoryTrim trim(200ms, [&trims] { ++trims; });
        QElapsedTimer flood;
        flood.start();
        while (flood.elapsed() < 500) {
            trim.poke();
            QTest::qWait(10);
        }
        QCOMPARE(trims, 0);
        QTRY_COMPARE(trims, 1);
        QTest::qWait(300);
        QCOMPARE(trims, 1);

        trim.poke();
        trim.poke();
        QTRY_COMPARE(trims, 2);
        QTest::qWait(300);
        QCOMPARE(trims, 2);
    }
};

QTEST_GUILESS_MAIN(TestIdleMemoryTrim)
#include "test_idle_memory_trim.moc"
