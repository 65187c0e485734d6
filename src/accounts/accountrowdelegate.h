#pragma once

#include "accounts/celltextpainter.h"

#include <QColor>
#include <QPointer>
#include <QStyledItemDelegate>

class AccountTableModel;

// Paints the account grid's cells: odd rows tinted, the current row (the one every command acts
// on) in sky blue with red text, money in the currency format. Edits cells in place with an
// editor that suits the field; a yes/no cell has no editor: one click on its box, or Space,
// turns it over. An in-place editor holding text that is no value of its field stays open.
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
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    QWidget *openEditor() const { return m_editor; } // the in-place editor now open, if any
    // Why the open editor's text cannot be taken; empty when it can (or nothing is open).
    QString openEditorRefusal() const;

    QString cellText(const QModelIndex &index) const; // as painted; also what a copy carries
    // Where a yes/no cell's box is drawn and clicked: in the middle of the cell.
    static QRect checkBoxRect(const QStyleOptionViewItem &cell);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    void DBGridEh1DrawColumnCell(QStyleOptionViewItem &option, const QModelIndex &index) const;
    bool isBoolean(const QModelIndex &index) const;

    const AccountTableModel *m_model = nullptr;
    CellTextPainter m_texts;
    mutable QPointer<QWidget> m_editor;
    mutable int m_editorColumn = -1;
    bool m_skipRelease = false;
};
