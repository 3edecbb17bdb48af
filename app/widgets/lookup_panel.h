#pragma once

#include "state/spoken_text.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QTextBrowser;

namespace scrivio {

struct DictAnswer;
struct DictDatabase;

// The panel below the text that looks a word up on the dictionary server: its translation into
// the language chosen on the panel (from the FreeDict database for the scan's language and that
// one) above its definitions, each with the dictionary it comes from; the server's suggestions as
// links when there is no entry. Escape or Close closes it and gives the focus back to the text.
// A plain QWidget, not a frame: assistive technology here takes a frame for a window.
class LookupPanel : public QWidget {
    Q_OBJECT
public:
    explicit LookupPanel(QWidget *parent = nullptr);

    // Shows the panel and looks word up, a word of the scan language languageId, found in
    // sentence. A look-up still running is dropped.
    QCoro::Task<> lookUp(QString word, QString sentence, QString languageId);
    void close();
    // What the panel shows, as plain text.
    QString shownText() const;
    // What the dictionary says is shown in the reading font and size, as the text is.
    void setReadingFont(const QFont &font);
    // Its controls in Tab order.
    QList<QWidget *> controls() const;

signals:
    // The user asked to hear the word and what the panel says of it, each in its language.
    void readRequested(const QList<SpokenText> &texts);
    // The panel closed: the focus goes back to the text.
    void closed();
    // A word and its definition were shown: kept in the word list.
    void lookedUp(const QString &word, const QString &languageId, const QString &definition, const QString &dictionary,
                  const QString &sentence);
    void wordListRequested();
    // The answer is shown: what Read aloud would say, for a screen reader to speak, since the
    // focus stays where it was when the panel opened.
    void answered(const QString &said);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    // Offers as translation targets, after the six, the languages the server's FreeDict
    // databases translate into.
    void offerTargets(const QList<DictDatabase> &databases);
    // The answer shown: translation first, then the definitions, or the suggestions, or why not.
    void show(const DictAnswer &definitions, const DictAnswer *translation, bool translationWanted);

    QLabel *m_heading;
    QLabel *m_server;
    QLabel *m_targetLabel;
    QComboBox *m_target;
    QTextBrowser *m_text;
    QPushButton *m_read;
    QPushButton *m_wordList;
    QPushButton *m_close;
    QString m_word;
    QString m_sentence;
    QString m_languageId;
    // What Read aloud says: the word in the scan language, then its translation in the target
    // language, then each definition in the language its dictionary writes in; or what the panel
    // says instead, in the interface language.
    QList<SpokenText> m_spoken;
    int m_request = 0;             // the look-up whose answer is shown; older ones are dropped
    bool m_askedDatabases = false; // the server's own translation targets are offered once known
};

} // namespace scrivio
