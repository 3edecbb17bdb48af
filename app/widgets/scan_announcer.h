#pragma once

#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <chrono>

namespace scrivio {

// Tells assistive technology about each scan as it arrives. It is a notification that nobody
// sees: a screen reader speaks a notification as it shows, and this one shows, named "New
// scan: " and the scan (its first words when the scan is long), for every scan.
//
// Politely: never while the user is typing in a text field, where it would cut into what they
// hear of their own keys. Scans that arrive meanwhile are announced together once the keys have
// been quiet for typingQuiet.
class ScanAnnouncer : public QWidget {
    Q_OBJECT
public:
    // Scans up to this many characters are spoken whole.
    static constexpr qsizetype kWholeScanLength = 120;

    explicit ScanAnnouncer(QWidget *parent, std::chrono::milliseconds typingQuiet = std::chrono::milliseconds(1500));
    ~ScanAnnouncer() override;

    void scanArrived(const QString &scan);

    // What was announced last, as assistive technology reads it.
    QString message() const { return m_message; }
    // The announcement of one scan, in the interface language.
    static QString announcement(const QString &scan);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool typingRecently() const;
    void announceWaiting();

    std::chrono::milliseconds m_typingQuiet;
    QElapsedTimer m_sinceTyping;
    QTimer m_afterTyping;
    QTimer m_withdraw;
    QStringList m_waiting;
    QString m_message;
};

} // namespace scrivio
