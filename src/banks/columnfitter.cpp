#include "banks/columnfitter.h"

#include <QEvent>
#include <QHeaderView>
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

    m_fitting = true;
    int room = available;
    if (keepsOne) {
        if (others.isEmpty()) {
            header->resizeSection(m_kept, available);
            m_fitting = false;
            return;
        }
        // The kept column gives way only as far as the others need their minimum.
        const int kept = qBound(minimum, header->sectionSize(m_kept),
                                qMax(minimum, available - minimum * int(others.size())));
        header->resizeSection(m_kept, kept);
        room -= kept;
    }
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
    m_fitting = false;
}

bool ColumnFitter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_viewport && event->type() == QEvent::Resize)
        fit();
    return QObject::eventFilter(watched, event);
}

void ColumnFitter::sectionResized(int column)
{
    if (m_fitting)
        return;
    m_kept = column;
    fit();
}
