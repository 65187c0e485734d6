#include "accounts/accountrowdelegate.h"

#include "accounts/accountliststate.h"
#include "accounts/celltext.h"
#include "shell/appstate.h"
#include "store/accounttablemodel.h"
#include "store/valuetext.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QLocale>

AccountRowDelegate::AccountRowDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

void AccountRowDelegate::setAccountModel(const AccountTableModel *model)
{
    m_model = model;
    m_indexIdColumn = model ? model->fieldIndex(QStringLiteral("indexID")) : -1;
}

void AccountRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    DBGridEh1DrawColumnCell(cell, index);
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
}

void AccountRowDelegate::DBGridEh1DrawColumnCell(QStyleOptionViewItem &option,
                                                 const QModelIndex &index) const
{
    const int recNo = index.row() + 1;
    if (recNo % 2 == 1)
        option.backgroundBrush = oddRowColor();
    // Looks out of place in a paint step, and is kept so: the account that copy and the other
    // commands act on is the one last painted as selected, as in the grid this window
    // replaces. A selection that is never painted (a hidden window) records nothing.
    if (option.state & QStyle::State_Selected) {
        const QString id =
            m_model ? m_model->value(index.row(), m_indexIdColumn).toString() : QString();
        if (!id.isEmpty())
            AppState::SelectedAccountId = id;
    }
    if (recNo == AccountListState::SelectedRowNo) {
        // The clicked row's colours win over the selection highlight.
        option.state &= ~QStyle::State_Selected;
        option.backgroundBrush = selectedRowColor();
        option.palette.setColor(QPalette::Text, selectedRowTextColor());
        option.palette.setColor(QPalette::HighlightedText, selectedRowTextColor());
    }
}

void AccountRowDelegate::initStyleOption(QStyleOptionViewItem *option,
                                         const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (!m_model)
        return;
    const FieldKind kind = m_model->fieldKind(index.column());
    const QVariant value = m_model->value(index.row(), index.column());
    option->displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    if (kind == FieldKind::Boolean) {
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        option->checkState = value.toBool() ? Qt::Checked : Qt::Unchecked;
        option->text.clear();
        return;
    }
    if (kind == FieldKind::Currency || AccountTableModel::isNumericValue(value))
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    if (kind != FieldKind::Other || AccountTableModel::isNumericValue(value))
        option->text = ValueText::format(kind, value);
    if (option->text.size() > CellText::MaxShownLength)
        option->text.truncate(CellText::MaxShownLength);
}

QString AccountRowDelegate::cellText(const QModelIndex &index) const
{
    if (!m_model)
        return index.data().toString();
    return ValueText::format(m_model->fieldKind(index.column()),
                            m_model->value(index.row(), index.column()));
}

QWidget *AccountRowDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                          const QModelIndex &index) const
{
    const FieldKind kind = m_model ? m_model->fieldKind(index.column()) : FieldKind::Other;
    QWidget *editor = nullptr;
    if (kind == FieldKind::DateTime) {
        auto *edit = new QDateTimeEdit(parent);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        edit->setFrame(false);
        editor = edit;
    } else if (kind == FieldKind::Boolean) {
        auto *box = new QCheckBox(parent);
        box->setAutoFillBackground(true);
        editor = box;
    } else {
        auto *edit = new QLineEdit(parent);
        edit->setFrame(false);
        editor = edit;
    }
    m_editor = editor;
    return editor;
}

void AccountRowDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QVariant value = index.data(Qt::EditRole);
    if (auto *edit = qobject_cast<QDateTimeEdit *>(editor)) {
        // An empty cell starts at now, which only counts once the user changes it.
        const QDateTime shown =
            value.toDateTime().isValid() ? value.toDateTime() : QDateTime::currentDateTime();
        edit->setDateTime(shown);
        edit->setProperty("untouched", value.toDateTime().isValid() ? QDateTime() : shown);
    } else if (auto *box = qobject_cast<QCheckBox *>(editor)) {
        box->setChecked(value.toBool());
    } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        const bool money = m_model && m_model->fieldKind(index.column()) == FieldKind::Currency;
        CellText::setLineText(edit, money && AccountTableModel::isNumericValue(value)
                                        ? QLocale::c().toString(value.toDouble(), 'f', 2)
                                        : value.toString());
    }
}

void AccountRowDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                      const QModelIndex &index) const
{
    if (auto *edit = qobject_cast<QDateTimeEdit *>(editor)) {
        if (edit->dateTime() != edit->property("untouched").toDateTime())
            model->setData(index, edit->dateTime());
    } else if (auto *box = qobject_cast<QCheckBox *>(editor))
        model->setData(index, box->isChecked());
    else if (auto *edit = qobject_cast<QLineEdit *>(editor);
             edit && !edit->isReadOnly() && CellText::lineChanged(edit))
        model->setData(index, edit->text());
}
