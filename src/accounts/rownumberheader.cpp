#include "accounts/rownumberheader.h"

#include <QEvent>

RowNumberHeader::RowNumberHeader(QWidget *parent) : QHeaderView(Qt::Vertical, parent)
{
    // As the table view's own row header: a click on a number selects its row.
    setSectionsClickable(true);
    setHighlightSections(true);
}

void RowNumberHeader::setModel(QAbstractItemModel *model)
{
    m_sizes.clear();
    QHeaderView::setModel(model);
}

QSize RowNumberHeader::sectionSizeFromContents(int logicalIndex) const
{
    // Only the text differs from label to label: our models give no font, icon or size of
    // their own to a row's label.
    const QString text =
        model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    const auto kept = m_sizes.constFind(text);
    if (kept != m_sizes.constEnd())
        return *kept;
    if (m_sizes.size() >= KeptSizes)
        m_sizes.clear();
    const QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    m_sizes.insert(text, size);
    return size;
}

void RowNumberHeader::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_sizes.clear();
    QHeaderView::changeEvent(event);
}
