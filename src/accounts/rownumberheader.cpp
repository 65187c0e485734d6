#include "accounts/rownumberheader.h"

#include <QEvent>
#include <QMetaMethod>

namespace {
// Qt's own handler of removed rows; absent from Qt versions that connect it another way.
QMetaMethod qtSectionsRemoved()
{
    static const QMetaMethod slot = QHeaderView::staticMetaObject.method(
        QHeaderView::staticMetaObject.indexOfSlot("_q_sectionsRemoved(QModelIndex,int,int)"));
    return slot;
}
} // namespace

RowNumberHeader::RowNumberHeader(QWidget *parent) : QHeaderView(Qt::Vertical, parent)
{
    // As the table view's own row header: a click on a number selects its row.
    setSectionsClickable(true);
    setHighlightSections(true);
    // Rows are never sorted by their number; no marker to renumber as rows go.
    setSortIndicator(-1, Qt::AscendingOrder);
    setupSizeWatch();
}

void RowNumberHeader::setupSizeWatch()
{
    connect(this, &QHeaderView::sectionResized, this, [this](int, int, int size) {
        if (size != defaultSectionSize())
            m_resized = true;
    });
    connect(this, &QHeaderView::sectionCountChanged, this, [this](int, int count) {
        if (count == 0)
            m_resized = false; // Qt dropped every section's own state
    });
}

void RowNumberHeader::setModel(QAbstractItemModel *model)
{
    if (model == this->model())
        return;
    m_sizes.clear();
    disconnect(m_rowsRemoved);
    m_rowsRemoved = {};
    // Connected just before Qt's own handler, so that it runs where Qt's did: before the
    // table view's handlers of the same signal.
    if (model && qtSectionsRemoved().isValid())
        m_rowsRemoved = connect(model, &QAbstractItemModel::rowsRemoved, this,
                                &RowNumberHeader::removeSections);
    QHeaderView::setModel(model);
    if (m_rowsRemoved && !disconnect(model, SIGNAL(rowsRemoved(QModelIndex, int, int)), this,
                                     SLOT(_q_sectionsRemoved(QModelIndex, int, int))))
        disconnect(m_rowsRemoved); // Qt's handler stays
}

void RowNumberHeader::removeSections(const QModelIndex &parent, int first, int last)
{
    if (!cutFromEnd(parent, first, last))
        qtSectionsRemoved().invoke(this, Qt::DirectConnection, Q_ARG(QModelIndex, parent),
                                   Q_ARG(int, first), Q_ARG(int, last));
}

// Follows the removal by cutting sections from the end when that is all it takes; false leaves
// it to Qt.
bool RowNumberHeader::cutFromEnd(const QModelIndex &parent, int first, int last)
{
    if (!sectionsAlike(parent, first))
        return false;
    const int rows = model()->rowCount(parent);
    // Sections alike may be counted now: a layout left pending, done by count(), already
    // cuts them to the model's count.
    const int before = count();
    if (before == rows)
        return true;
    if (first < 0 || last < first || last >= before || before - (last - first + 1) != rows)
        return false;
    if (rows > 0)
        initializeSections(rows - 1, rows - 1); // no walk over every section, unlike Qt's
    else
        initializeSections(); // clears the header
    return true;
}

// Whether the sections are all alike, so that cutting the count from the end leaves what
// removing the rows themselves would. Asks nothing that lays out a pending layout first, which
// would count the sections anew. Per-row resize modes are not looked at: nothing sets them on
// this header.
bool RowNumberHeader::sectionsAlike(const QModelIndex &parent, int first) const
{
    return parent == rootIndex() && !m_resized && hiddenSectionCount() == 0 && !sectionsMoved() &&
           !stretchLastSection() && stretchSectionCount() == 0 && sortIndicatorSection() < first;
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
