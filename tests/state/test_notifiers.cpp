#include "state/ble_result_provider.h"
#include "state/ble_state_provider.h"
#include "state/language_provider.h"
#include "widgets/scanned_text_area.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

using namespace Qt::StringLiterals;
using scrivio::BLEResultProvider;
using scrivio::BLEStateProvider;
using scrivio::LanguageProvider;

class TestNotifiers : public QObject {
    Q_OBJECT
private slots:
    void connectionStateStartsUnreportedAndNotifiesEveryUpdate()
    {
        BLEStateProvider provider;
        QCOMPARE(provider.state(), 3);
        QSignalSpy changed(&provider, &BLEStateProvider::changed);
        provider.updateState(BLEStateProvider::Connecting);
        provider.updateState(BLEStateProvider::Connecting);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(provider.state(), 1);
    }

    void localeStartsEnglishAndNotifiesEveryChange()
    {
        LanguageProvider provider;
        QCOMPARE(provider.locale(), u"en"_s);
        QSignalSpy changed(&provider, &LanguageProvider::changed);
        provider.changeLanguage(u"en"_s);
        provider.changeLanguage(u"ja"_s);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(provider.locale(), u"ja"_s);
    }

    void appendingAddsTheTextDirectlyAfterTheContent_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("appended");
        QTest::addColumn<QString>("expected");
        QTest::newRow("after text") << u"xyz"_s << u"abc"_s << u"xyzabc"_s;
        QTest::newRow("to empty") << QString() << u"abc"_s << u"abc"_s;
        QTest::newRow("empty text") << u"xyz"_s << QString() << u"xyz"_s;
        QTest::newRow("line breaks kept") << u"one\n"_s << u"two\nthree "_s << u"one\ntwo\nthree "_s;
        QTest::newRow("CJK") << u"日本"_s << u"語"_s << u"日本語"_s;
    }
    void appendingAddsTheTextDirectlyAfterTheContent()
    {
        QFETCH(QString, content);
        QFETCH(QString, appended);
        QFETCH(QString, expected);
        BLEResultProvider provider;
        provider.textModel()->setPlainText(content);
        QSignalSpy changed(&provider, &BLEResultProvider::changed);
        provider.updateState(appended);
        QCOMPARE(provider.text(), expected);
        QCOMPARE(changed.count(), 1);
    }

    void typedTextStaysAndTheSelectionIsDropped()
    {
        BLEResultProvider provider;
        scrivio::ScannedTextArea textArea;
        textArea.bind(&provider);
        QCOMPARE(textArea.document(), provider.textModel());

        textArea.show();
        QVERIFY(QTest::qWaitForWindowExposed(&textArea));
        QTest::keyClicks(&textArea, u"typed "_s);
        textArea.selectAll();
        QVERIFY(textArea.textCursor().hasSelection());

        provider.updateState(u"scanned"_s);
        QCOMPARE(textArea.toPlainText(), u"typed scanned"_s);
        QVERIFY(!textArea.textCursor().hasSelection());
    }

    void theModelIsNeverReplaced()
    {
        BLEResultProvider provider;
        QTextDocument *model = provider.textModel();
        provider.updateState(u"a"_s);
        model->clear();
        provider.updateState(u"b"_s);
        QCOMPARE(provider.textModel(), model);
        QCOMPARE(provider.text(), u"b"_s);
    }
};

QTEST_MAIN(TestNotifiers)
#include "test_notifiers.moc"
