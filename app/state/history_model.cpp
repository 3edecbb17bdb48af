/*
 * Shows the library's scans to a Qt view as one flat list, m_rows, in which day rows and scan rows
 * alternate as the days change. reload() reads the first page and fetchMore() the next, starting
 * from the id of the last scan held; both add rows through append(). m_atEnd ends the fetching
 * once a page comes back short. Rows may change only between the begin and end calls that tell the
 * view.
 */
#include "history_model.h"

#include "l10n/s.h"

#include <QLocale>
#include <QPoint>

using namespace Qt::StringLiterals;

namespace scrivio {

HistoryModel::HistoryModel(ScanLibrary *library, QObject *parent)
    : QAbstractListModel(parent)
    , m_library(library)
{
    reload();
}

void HistoryModel::setFilter(const ScanFilter &filter)
{
    m_filter = filter;
    reload();
}

void HistoryModel::reload()
{
    beginResetModel();
    m_rows.clear();
    // Without a library the list is empty and complete; with one, append() decides.
    m_atEnd = !m_library;
    if (m_library)
        append(m_library->page(m_filter, std::nullopt, kPageSize));
    endResetModel();
}

void HistoryModel::append(const QList<ScanHit> &hits)
{
    // A short page is the last. If exactly 50 scans remain, the page is full, and the next fetch
    // finds nothing and sets the flag.
    if (hits.size() < kPageSize)
        m_atEnd = true;
    for (const ScanHit &hit : hits) {
        const QDate day = hit.scan.localDay();
        // Compares with the last row already held, so a day that runs over a page boundary gets no
        // second day row.
        if (m_rows.isEmpty() || m_rows.constLast().day != day)
            m_rows.append(Row{day, std::nullopt});
        m_rows.append(Row{day, hit});
    }
}

bool HistoryModel::canFetchMore(const QModelIndex &parent) const
{
    // Only the root has rows; a flat list has nothing to fetch below an item.
    return !parent.isValid() && !m_atEnd;
}

void HistoryModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent) || m_rows.isEmpty())
        return;
    // The last row is a scan, never a day, because append() follows each day row at once with its
    // scan; hit is therefore set.
    const qint64 oldest = m_rows.constLast().hit->scan.id;
    const QList<ScanHit> hits = m_library->page(m_filter, oldest, kPageSize);
    if (hits.isEmpty()) {
        m_atEnd = true;
        return;
    }
    // Counted before they are added: a day's row comes with the first scan of a new day.
    int added = 0;
    // Must count just as append() adds, since the view is told the range beforehand. With 10 rows
    // ending on 3 May, hits of 3, 2 and 2 May make 4 rows, 10 to 13: three scans and one day row.
    QDate last = m_rows.constLast().day;
    for (const ScanHit &hit : hits) {
        if (hit.scan.localDay() != last)
            ++added;
        last = hit.scan.localDay();
        ++added;
    }
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size()) + added - 1);
    append(hits);
    endInsertRows();
}

int HistoryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

bool HistoryModel::isDay(const QModelIndex &index) const
{
    return index.isValid() && index.row() < m_rows.size() && !m_rows.at(index.row()).hit;
}

Qt::ItemFlags HistoryModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // A day's row heads its scans; only scans are chosen.
    return isDay(index) ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QString HistoryModel::dayName(const QDate &day, const QDate &today)
{
    if (day == today)
        return S::current().text_history_today();
    if (day == today.addDays(-1))
        return S::current().text_history_yesterday();
    return QLocale().toString(day, QLocale::LongFormat);
}

QVariant HistoryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    if (!row.hit) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return dayName(row.day, QDate::currentDate());
        case DayRole:
            return row.day;
        case ScanIdRole:
            return qint64(0);
        default:
            return {};
        }
    }
    const LibraryScan &scan = row.hit->scan;
    // Uses the offset stored with the scan, not the computer's present time zone: 12:05 UTC with
    // 7200 seconds shows as 14:05 wherever it is read.
    const QString time = QLocale().toString(scan.time.addSecs(scan.utcOffset).time(), QLocale::ShortFormat);
    switch (role) {
    case Qt::DisplayRole:
    case TextRole:
        return scan.text;
    case Qt::AccessibleTextRole:
        // What a screen reader says of the row: when, in which language, what.
        return u"%1, %2: %3"_s.arg(time, scan.languageId, scan.text);
    case ScanIdRole:
        return scan.id;
    case DayRole:
        return row.day;
    case TimeRole:
        return time;
    case LanguageRole:
        return scan.languageId;
    case MatchesRole: {
        QList<QPoint> matches;
        for (const auto &[start, length] : row.hit->matches)
            matches.append(QPoint(start, length));
        return QVariant::fromValue(matches);
    }
    default:
        return {};
    }
}

QList<LibraryScan> HistoryModel::scansAt(const QModelIndexList &rows) const
{
    QList<LibraryScan> scans;
    for (const QModelIndex &index : rows) {
        // Day rows in a selection are passed over, as are indexes beyond the current rows.
        if (index.isValid() && index.row() < m_rows.size() && m_rows.at(index.row()).hit)
            scans.append(m_rows.at(index.row()).hit->scan);
    }
    // Selected indexes may come in any order; the id serves as the order of making, as it does for
    // the paging in fetchMore().
    std::sort(scans.begin(), scans.end(), [](const LibraryScan &a, const LibraryScan &b) { return a.id < b.id; });
    return scans;
}

} // namespace scrivio
