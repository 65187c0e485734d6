#pragma once

#include <QStyledItemDelegate>
#include <functional>

// Paints cells the default way after a hook has had its say on the colours, as a grid's
// cell-paint event does before the default painting; the cell with the focus is framed.
class CellPaintDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using Hook = std::function<void(QStyleOptionViewItem &option, const QModelIndex &index)>;

    explicit CellPaintDelegate(Hook hook, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    Hook m_hook;
};
