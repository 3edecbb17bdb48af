#include "row_list.h"

#include "accessible_factory.h"
#include "tap_row.h"

#include <QAccessibleWidget>
#include <QVBoxLayout>

namespace scrivio {

namespace {

class RowListAccessible : public QAccessibleWidget {
public:
    explicit RowListAccessible(RowList *list)
        : QAccessibleWidget(list, QAccessible::List)
    {
    }
};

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
    m_layout->insertWidget(m_layout->count() - 1, row);
    m_rows.append(row);
}

} // namespace scrivio
