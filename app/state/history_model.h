#pragma once

#include "scan_library.h"

#include <QAbstractListModel>
#include <QPointer>

namespace scrivio {

// The scans of the library a filter finds, newest first, with a row for each day above its
// scans. Fetched a page at a time as the view scrolls, so that the memory it holds grows with
// what has been looked at, not with the number of scans kept.
class HistoryModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        ScanIdRole = Qt::UserRole + 1, // 0 for a day's row
        DayRole,                       // the local day of the row
        TextRole,                      // the scan's text
        TimeRole,                      // the local time it was made, "14:05"
        LanguageRole,                  // its language id
        MatchesRole,                   // QList<QPoint>: (start, length) of what the search found
    };
    static constexpr int kPageSize = 50;

    explicit HistoryModel(ScanLibrary *library, QObject *parent = nullptr);

    // Shows what filter finds, from the newest.
    void setFilter(const ScanFilter &filter);
    const ScanFilter &filter() const { return m_filter; }
    // Reads the first page again (scans were added or removed).
    void reload();

    // The scans of rows, in the order they were made (oldest first).
    QList<LibraryScan> scansAt(const QModelIndexList &rows) const;
    bool isDay(const QModelIndex &index) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // How the row of a day is named: "Today", "Yesterday" or the date in the interface language.
    static QString dayName(const QDate &day, const QDate &today);

private:
    struct Row {
        QDate day;
        std::optional<ScanHit> hit; // none: the day's row
    };
    // Appends the rows of a page of hits, a day's row before the first scan of each day.
    void append(const QList<ScanHit> &hits);

    QPointer<ScanLibrary> m_library;
    ScanFilter m_filter;
    QList<Row> m_rows;
    bool m_atEnd = false;
};

} // namespace scrivio
