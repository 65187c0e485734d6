#pragma once

#include <QColor>
#include <QPointer>
#include <QStyledItemDelegate>

class AccountTableModel;

// Paints the account grid's cells: odd rows tinted, the row last clicked (SelectedRowNo) in sky
// blue with red text, money in the currency format. Painting a selected cell also records that
// row's account as the selected one. Edits cells in place with an editor that suits the field.
class AccountRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit AccountRowDelegate(QObject *parent = nullptr);

    void setAccountModel(const AccountTableModel *model);

    static QColor oddRowColor() { return QColor(239, 244, 251); }
    static QColor selectedRowColor() { return QColor(166, 202, 240); }
    static QColor selectedRowTextColor() { return QColor(255, 0, 0); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    QWidget *openEditor() const { return m_editor; } // the in-place editor now open, if any

    QString cellText(const QModelIndex &index) const; // as painted; also what a copy carries

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    void DBGridEh1DrawColumnCell(QStyleOptionViewItem &option, const QModelIndex &index) const;

    const AccountTableModel *m_model = nullptr;
    int m_indexIdColumn = -1;
    mutable QPointer<QWidget> m_editor;
};
