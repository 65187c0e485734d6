/*
 * Hands the panel's editors to EditorValue, using the model's field kinds, and exposes
 * EditorValue's refusal message for a column.
 */
#include "accounts/fieldeditordelegate.h"

#include "accounts/editorvalue.h"
#include "store/accounttablemodel.h"

FieldEditorDelegate::FieldEditorDelegate(const AccountTableModel *model, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model)
{
}

void FieldEditorDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // m_editing chooses plain money text in edit mode and the currency format otherwise.
    EditorValue::load(editor, EditorValue::kindOf(m_model, index.column()),
                      index.data(Qt::EditRole),
                      m_editing ? EditorValue::Money::ForEditing : EditorValue::Money::ForReading);
}

void FieldEditorDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                       const QModelIndex &index) const
{
    // A refused or unchanged value leaves the model as it was; the panel learns why through
    // refusal().
    EditorValue::store(editor, m_model, model, index);
}

QString FieldEditorDelegate::refusal(const QWidget *editor, int column) const
{
    return EditorValue::refusal(editor, m_model, column);
}
