#pragma once

#include <QStyledItemDelegate>

class AccountTableModel;

// Moves values between the account model and the panel's field editors (EditorValue): an
// editor the user has not changed writes nothing back, and text that is no value of its field
// is not written: refusal() tells why, for the panel to say so.
class FieldEditorDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit FieldEditorDelegate(const AccountTableModel *model, QObject *parent = nullptr);

    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    QString refusal(const QWidget *editor, int column) const;
    // Outside edit mode money reads as in the grid; in it, as it is typed.
    void setEditing(bool editing) { m_editing = editing; }

private:
    const AccountTableModel *m_model;
    bool m_editing = false;
};
