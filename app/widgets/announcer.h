#pragma once

#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <chrono>

namespace scrivio {

// Tells assistive technology what happens away from the focus: a notification that nobody sees.
// A screen reader speaks a notification as it shows, and this one shows, named by the message,
// for every announcement.
//
// New scans are announced politely: "New scan: " and the scan (its first words when it is
// long), never while the user is typing in a text field, where it would cut into what they hear
// of their own keys. Scans that arrive meanwhile are announced together once the keys have been
// quiet for typingQuiet.
class Announcer : public QWidget {
    Q_OBJECT
public:
    // Scans up to this many characters are spoken whole.
    static constexpr qsizetype kWholeScanLength = 120;

    explicit Announcer(QWidget *parent, std::chrono::milliseconds typingQuiet = std::chrono::milliseconds(1500));
    ~Announcer() override;

    void scanArrived(const QString &scan);
    // Announces message at once.
    void announce(const QString &message);

    // What was announced last, as assistive technology reads it.
    QString message() const { return m_message; }
    // The announcement of one scan, in the interface language.
    static QString announcement(const QString &scan);
    // text whole when it has at most length characters, else its first words and an ellipsis.
    static QString firstWords(const QString &text, qsizetype length);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool typingRecently() const;
    void announceWaiting();
    void present(const QString &message);

    std::chrono::milliseconds m_typingQuiet;
    QElapsedTimer m_sinceTyping;
    QTimer m_afterTyping;
    QTimer m_withdraw;
    QStringList m_waiting;
    QString m_message;
};

} // namespace scrivio
