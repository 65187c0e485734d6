#include "banks/columnfitter.h"

#include <QEvent>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QTableView>

ColumnFitter::ColumnFitter(QTableView *view)
    : QObject(view), m_view(view), m_viewport(view->viewport())
{
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_viewport->installEventFilter(this);
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column) { sectionResized(column); });
}

void ColumnFitter::fitToContents()
{
    m_kept = -1;
    m_fitting = true;
    m_view->resizeColumnsToContents();
    m_fitting = false;
    fit();
}

void ColumnFitter::setWidth(int column, int width)
{
    m_kept = column;
    m_fitting = true;
    m_view->horizontalHeader()->resizeSection(column, width);
    m_fitting = false;
    fit();
}

void ColumnFitter::fit()
{
    QHeaderView *header = m_view->horizontalHeader();
    const int available = m_view->viewport()->width();
    const int minimum = header->minimumSectionSize();
    QList<int> others;
    int othersWidth = 0;
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column) || column == m_kept)
            continue;
        others << column;
        othersWidth += header->sectionSize(column);
    }
    const bool keepsOne =
        m_kept >= 0 && m_kept < header->count() && !header->isSectionHidden(m_kept);
    if (available <= 0 || (others.isEmpty() && !keepsOne))
        return;

    // Changing the scroll bar resizes the viewport at once: that must not refit half-way.
    const QScopedValueRollback<bool> fitting(m_fitting, true);
    const int keptWidth = keepsOne ? qMax(minimum, header->sectionSize(m_kept)) : 0;
    if (keptWidth + minimum * int(others.size()) > available) {
        spread(others);
    } else {
        m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        squeeze(others, othersWidth, available - keptWidth);
        if (keepsOne && others.isEmpty())
            header->resizeSection(m_kept, available);
    }
}

// Every column at least its minimum fits: the others share what the kept column leaves, in
// proportion to their widths, and nothing is left to scroll sideways.
void ColumnFitter::squeeze(const QList<int> &others, int othersWidth, int room)
{
    QHeaderView *header = m_view->horizontalHeader();
    const int minimum = header->minimumSectionSize();
    int given = 0;
    for (qsizetype i = 0; i < others.size(); ++i) {
        const int column = others.at(i);
        int width = room - given;
        if (i + 1 < others.size()) {
            const double share = othersWidth > 0 ? double(header->sectionSize(column)) / othersWidth
                                                 : 1.0 / others.size();
            width = qMax(minimum, int(room * share));
        }
        header->resizeSection(column, qMax(minimum, width));
        given += width;
    }
}

// Too many columns to fit: squeezed to their minimum they could not be read, so each takes the
// width of its title and values and the grid scrolls sideways instead.
void ColumnFitter::spread(const QList<int> &others)
{
    for (const int column : others)
        m_view->resizeColumnToContents(column);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

bool ColumnFitter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_viewport && event->type() == QEvent::Resize && !m_fitting)
        fit();
    return QObject::eventFilter(watched, event);
}

void ColumnFitter::sectionResized(int column)
{
    // A drag while the table scrolls sideways needs no room made for it.
    if (m_fitting || m_view->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        return;
    m_kept = column;
    fit();
}
