#include "scrivio/platform/handler_slot.h"

#include <QStringList>
#include <QTest>

#include <array>

using namespace Qt::StringLiterals;
using scrivio::platform::HandlerSlot;

namespace {

using Slot = HandlerSlot<std::function<void(const QString &)>>;

// Counts its live copies: shows whether the captures of a handler still exist.
struct Witness {
    explicit Witness(int *copies)
        : count(copies)
    {
        ++*count;
    }
    Witness(const Witness &other)
        : count(other.count)
    {
        ++*count;
    }
    Witness &operator=(const Witness &) = delete;
    ~Witness() { --*count; }

    int *count;
};

} // namespace

class TestHandlerSlot : public QObject {
    Q_OBJECT
private slots:
    void callsTheHandlerSetLast()
    {
        Slot slot;
        QStringList calls;
        slot(u"before any handler"_s);
        slot = [&calls](const QString &text) { calls.append(u"first "_s + text); };
        slot = [&calls](const QString &text) { calls.append(u"second "_s + text); };
        QVERIFY(slot);
        slot(u"a"_s);
        slot = Slot::Handler();
        QVERIFY(!slot);
        slot(u"b"_s);
        QCOMPARE(calls, QStringList{u"second a"_s});
    }

    void aHandlerMayReplaceOrClearItselfWhileItRuns_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("replaced") << true << QStringList{u"own a capture"_s, u"replacement b"_s};
        QTest::newRow("cleared") << false << QStringList{u"own a capture"_s};
    }
    void aHandlerMayReplaceOrClearItselfWhileItRuns()
    {
        QFETCH(bool, replace);
        QFETCH(QStringList, calls);
        Slot slot;
        QStringList seen;
        int witnesses = 0;
        int witnessesAfterReplacing = -1;
        // Captures too big for std::function's inline room put the handler on the heap: had the
        // slot called its stored handler, replacing it would free the captures still being used
        // (the sanitizer build reports the read), and the witness would count none.
        std::array<QString, 8> padding;
        padding.fill(u"capture"_s);
        slot = [&slot, &seen, &witnessesAfterReplacing, replace, padding,
                witness = Witness(&witnesses)](const QString &text) {
            QStringList &log = seen;
            int &after = witnessesAfterReplacing;
            const int *const count = witness.count;
            if (replace)
                slot = [&log](const QString &next) { log.append(u"replacement "_s + next); };
            else
                slot = Slot::Handler();
            after = *count;
            log.append(u"own "_s + text + u' ' + padding.back());
        };
        slot(u"a"_s);
        QCOMPARE(witnessesAfterReplacing, 1);
        QCOMPARE(witnesses, 0); // the running copy is gone, and so is the replaced handler
        QCOMPARE(bool(slot), replace);
        slot(u"b"_s);
        QCOMPARE(seen, calls);
    }
};

QTEST_APPLESS_MAIN(TestHandlerSlot)
#include "test_handler_slot.moc"
