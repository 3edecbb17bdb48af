#include "navigation/navigator.h"
#include "navigation/page.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace scrivio;

namespace {

// What a push's awaiter found once it resumed.
struct Outcome {
    bool finished = false;
    QVariant result;
    bool ownerGone = false;
};

// Awaits a push the way a screen opening another one does, with a guard on that screen.
QCoro::Task<> awaitPush(Navigator *navigator, Page *page, QPointer<Page> owner, Outcome *outcome)
{
    outcome->result = co_await navigator->push(page);
    outcome->finished = true;
    outcome->ownerGone = owner.isNull();
}

// A screen of two buttons that may give the focus to one of them as it opens.
class TwoButtons : public Page {
public:
    explicit TwoButtons(QString focused)
        : m_focused(std::move(focused))
    {
        auto *layout = new QVBoxLayout(this);
        for (const QString &name : {u"first"_s, u"second"_s}) {
            auto *button = new QPushButton(name, this);
            button->setObjectName(name);
            layout->addWidget(button);
        }
    }

    void initState() override
    {
        if (auto *button = findChild<QWidget *>(m_focused); button && !m_focused.isEmpty())
            button->setFocus();
    }

private:
    QString m_focused;
};

} // namespace

class TestNavigator : public QObject {
    Q_OBJECT
private slots:
    void openPushesCompleteWhenTheNavigatorGoes_data()
    {
        QTest::addColumn<bool>("withItsWindow");
        QTest::addColumn<bool>("topPoppedJustBefore");
        QTest::addColumn<QVariant>("topResult");
        QTest::newRow("navigator deleted") << false << false << QVariant();
        QTest::newRow("its window deleted") << true << false << QVariant();
        QTest::newRow("top popped just before") << false << true << QVariant(u"chosen"_s);
    }
    void openPushesCompleteWhenTheNavigatorGoes()
    {
        QFETCH(bool, withItsWindow);
        QFETCH(bool, topPoppedJustBefore);
        QFETCH(QVariant, topResult);
        auto window = std::make_unique<QWidget>();
        auto *navigator = new Navigator(window.get());
        auto *root = new Page;
        navigator->setRoot(root);
        auto *middle = new Page;
        Outcome lower;
        Outcome upper;
        const auto lowerPush = awaitPush(navigator, middle, root, &lower);
        const auto upperPush = awaitPush(navigator, new Page, middle, &upper);
        if (topPoppedJustBefore)
            navigator->pop(u"chosen"_s);

        if (withItsWindow)
            window.reset();
        else
            delete navigator;

        QTRY_VERIFY(lower.finished && upper.finished);
        QCOMPARE(lower.result, QVariant());
        QCOMPARE(upper.result, topResult);
        // They resume once the screens that awaited them are gone, not while they are torn down.
        QVERIFY(lower.ownerGone);
        QVERIFY(upper.ownerGone);
    }

    void theFocusGoesBackToTheControlThatOpenedTheScreen_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<bool>("openerDeleted");
        QTest::newRow("popped") << false << false;
        QTest::newRow("replaced, then popped") << true << false;
        QTest::newRow("opener deleted meanwhile") << false << true;
    }
    void theFocusGoesBackToTheControlThatOpenedTheScreen()
    {
        QFETCH(bool, replaced);
        QFETCH(bool, openerDeleted);
        QWidget window;
        auto *navigator = new Navigator(&window);
        (new QVBoxLayout(&window))->addWidget(navigator);
        auto *root = new Page;
        auto *layout = new QVBoxLayout(root);
        auto *first = new QPushButton(u"first"_s); // where the focus would go by default
        auto *opener = new QPushButton(u"opener"_s);
        layout->addWidget(first);
        layout->addWidget(opener);
        navigator->setRoot(root);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        opener->setFocus();

        const auto push = navigator->push(new Page);
        QVERIFY(!opener->hasFocus());
        if (replaced)
            navigator->pushReplacement(new Page);
        if (openerDeleted)
            delete opener;
        navigator->pop();

        QCOMPARE(navigator->top(), root); // and a deleted opener is not touched
        if (!openerDeleted)
            QVERIFY(opener->hasFocus());
    }

    void aScreenOpensOnTheControlItFocusedElseOnItsFirst_data()
    {
        QTest::addColumn<QString>("focusedAsItOpens");
        QTest::addColumn<QString>("focused");
        QTest::newRow("none") << QString() << u"first"_s;
        QTest::newRow("its second") << u"second"_s << u"second"_s;
    }
    void aScreenOpensOnTheControlItFocusedElseOnItsFirst()
    {
        QFETCH(QString, focusedAsItOpens);
        QFETCH(QString, focused);
        QWidget window;
        auto *navigator = new Navigator(&window);
        (new QVBoxLayout(&window))->addWidget(navigator);
        auto *root = new Page;
        auto *opener = new QPushButton(u"opener"_s, root);
        navigator->setRoot(root);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        opener->setFocus();

        auto *page = new TwoButtons(focusedAsItOpens);
        const auto push = navigator->push(page);
        QTRY_COMPARE(QApplication::focusWidget(), page->findChild<QWidget *>(focused));
    }
};

QTEST_MAIN(TestNavigator)
#include "test_navigator.moc"
