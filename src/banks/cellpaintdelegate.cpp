#include "banks/cellpaintdelegate.h"

#include <QApplication>
#include <QPainter>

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
    if (option.state & QStyle::State_HasFocus) {
        // The style's own focus mark is faint on tinted rows: the keyboard's cell is framed in
        // the highlight colour while the grid has the focus.
        painter->save();
        painter->setPen(QPen(option.palette.color(QPalette::Highlight), 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(cell.rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
}
