#pragma once

#include <QStyledItemDelegate>

class AccountTableModel;

// Moves values between the account model and the panel's field editors: line edits (money in
// the locale's number format), date-time editors that keep NULL, check boxes and memos.
// An editor the user has not changed since it was filled writes nothing back, so a NULL is not
// turned into an empty text or a false by merely passing through an editor.
class FieldEditorDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit FieldEditorDelegate(const AccountTableModel *model, QObject *parent = nullptr);

    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;

    // Money as the line edit shows it: the locale's decimal separator, no group separators.
    static QString currencyText(const QVariant &value);

private:
    bool isCurrency(const QModelIndex &index) const;

    const AccountTableModel *m_model;
};
