#include "banks/cellpaintdelegate.h"

#include <QApplication>

CellPaintDelegate::CellPaintDelegate(Hook hook, QObject *parent)
    : QStyledItemDelegate(parent), m_hook(std::move(hook))
{
}

void CellPaintDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    if (m_hook)
        m_hook(cell, index);
    const QWidget *widget = cell.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
}
