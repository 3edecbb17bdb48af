#include "row_list.h"

#include "accessible_factory.h"
#include "asset_images.h"
#include "tap_row.h"
#include "theme/app_theme.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace scrivio {

namespace {

class RowListAccessible : public QAccessibleWidget {
public:
    explicit RowListAccessible(RowList *list)
        : QAccessibleWidget(list, QAccessible::List)
    {
    }
};

// Text typed to find a row: printable, and not only spaces.
bool findsARow(const QString &text)
{
    return !text.trimmed().isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
}

} // namespace

RowList::RowList(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    installAccessibleInterface<RowList, RowListAccessible>();
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addStretch();
}

void RowList::addRow(TapRow *row)
{
    row->setListItem(true);
    row->installEventFilter(this);
    m_layout->insertWidget(m_layout->count() - 1, row);
    m_rows.append(row);
    if (!m_current || row->isSelected())
        setCurrentRow(row);
    else
        row->setFocusPolicy(Qt::ClickFocus);
}

TapRow *RowList::addChoice(const QString &name, bool selected, int height)
{
    auto *row = new TapRow;
    row->setAccessibleName(name);
    row->setFixedHeight(height);
    followTheme(row, [row] {
        row->setStyleSheet(
            QStringLiteral("scrivio--TapRow { border-bottom: 1px solid %1; }").arg(appColors().divider.name()));
    });
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(16, 0, 16, 0);
    rowLayout->addWidget(new QLabel(name, row), 1);
    if (selected) {
        auto *mark = new QLabel(row);
        mark->setObjectName(QStringLiteral("selectedMarker"));
        setThemedPixmap(mark, QStringLiteral("assets/images/ic_list_Selected20.png"), QSize(24, 24),
                        &ThemeColors::accent);
        rowLayout->addWidget(mark);
        row->setSelected(true);
    }
    addRow(row);
    return row;
}

void RowList::focusCurrentRow()
{
    if (m_current)
        m_current->setFocus(Qt::OtherFocusReason);
}

void RowList::setCurrentRow(TapRow *row)
{
    if (row == m_current)
        return;
    // Only the current row is a Tab stop; the others still take the focus when clicked.
    if (m_current)
        m_current->setFocusPolicy(Qt::ClickFocus);
    m_current = row;
    m_current->setFocusPolicy(Qt::StrongFocus);
}

bool RowList::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (auto *row = qobject_cast<TapRow *>(watched); row && m_rows.contains(row)) {
            setCurrentRow(row);
            emit rowFocused(row);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RowList::keyPressEvent(QKeyEvent *event)
{
    // The keys a row leaves alone come here.
    const qsizetype at = m_rows.indexOf(m_current);
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (m_rows.isEmpty() || !plain) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
        moveFocusTo(at - 1);
        return;
    case Qt::Key_Down:
        moveFocusTo(at + 1);
        return;
    case Qt::Key_Home:
        moveFocusTo(0);
        return;
    case Qt::Key_End:
        moveFocusTo(m_rows.size() - 1);
        return;
    case Qt::Key_PageUp:
        moveFocusTo(at - rowsInView());
        return;
    case Qt::Key_PageDown:
        moveFocusTo(at + rowsInView());
        return;
    default:
        break;
    }
    if (findsARow(event->text())) {
        typeAhead(event->text());
        return;
    }
    QWidget::keyPressEvent(event);
}

void RowList::moveFocusTo(qsizetype index)
{
    TapRow *row = m_rows.at(std::clamp<qsizetype>(index, 0, m_rows.size() - 1));
    setCurrentRow(row);
    row->setFocus(Qt::OtherFocusReason);
}

qsizetype RowList::rowsInView() const
{
    // The part of the list that its parents (a scrolling area) leave in view.
    QRect shown = rect();
    for (const QWidget *level = this; !level->isWindow() && level->parentWidget();) {
        level = level->parentWidget();
        shown &= QRect(mapFrom(level, QPoint(0, 0)), level->size());
    }
    const auto whole = std::count_if(m_rows.begin(), m_rows.end(),
                                     [&shown](const TapRow *row) { return shown.contains(row->geometry()); });
    return std::max<qsizetype>(whole, 1);
}

void RowList::typeAhead(const QString &text)
{
    if (!m_sinceTyped.isValid() || m_sinceTyped.elapsed() > QApplication::keyboardInputInterval())
        m_typed.clear();
    m_sinceTyped.start();
    m_typed += text.toCaseFolded();
    // One letter, typed once or again and again, steps through the rows that start with it, from
    // the one after the focus; more letters go to the first row that starts with them.
    const bool oneLetter = m_typed.count(m_typed.front()) == m_typed.size();
    const QString prefix = oneLetter ? QString(m_typed.front()) : m_typed;
    const qsizetype start = oneLetter ? m_rows.indexOf(m_current) + 1 : 0;
    for (qsizetype step = 0; step < m_rows.size(); ++step) {
        const qsizetype index = (start + step) % m_rows.size();
        if (m_rows.at(index)->accessibleName().startsWith(prefix, Qt::CaseInsensitive)) {
            moveFocusTo(index);
            return;
        }
    }
}

} // namespace scrivio
