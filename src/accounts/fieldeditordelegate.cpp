#include "accounts/fieldeditordelegate.h"

#include "accounts/celltext.h"
#include "accounts/nullabledatetimeedit.h"
#include "store/accounttablemodel.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>

namespace {
const char LoadedValue[] = "velmoraLoadedValue";

QVariant shownValue(const QWidget *editor)
{
    if (const auto *box = qobject_cast<const QCheckBox *>(editor))
        return box->isChecked();
    if (const auto *dateTime = qobject_cast<const NullableDateTimeEdit *>(editor))
        return dateTime->value();
    if (const auto *memo = qobject_cast<const QPlainTextEdit *>(editor))
        return memo->toPlainText();
    if (const auto *line = qobject_cast<const QLineEdit *>(editor))
        return line->text();
    return {};
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    return a.isNull() == b.isNull() && a == b;
}
} // namespace

FieldEditorDelegate::FieldEditorDelegate(const AccountTableModel *model, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model)
{
}

QString FieldEditorDelegate::currencyText(const QVariant &value)
{
    if (value.isNull())
        return {};
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        return value.toString();
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(number, 'f', QLocale::FloatingPointShortest);
}

bool FieldEditorDelegate::isCurrency(const QModelIndex &index) const
{
    return m_model && m_model->fieldKind(index.column()) == FieldKind::Currency;
}

void FieldEditorDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QVariant value = index.data(Qt::EditRole);
    if (auto *box = qobject_cast<QCheckBox *>(editor))
        box->setChecked(value.toBool());
    else if (auto *dateTime = qobject_cast<NullableDateTimeEdit *>(editor))
        dateTime->setValue(value);
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(editor))
        memo->setPlainText(value.toString());
    else if (auto *line = qobject_cast<QLineEdit *>(editor))
        CellText::setLineText(line, isCurrency(index) ? currencyText(value) : value.toString());
    editor->setProperty(LoadedValue, shownValue(editor));
}

void FieldEditorDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                       const QModelIndex &index) const
{
    const QVariant shown = shownValue(editor);
    if (sameValue(shown, editor->property(LoadedValue)))
        return;
    QVariant value = shown;
    if (qobject_cast<QLineEdit *>(editor) && isCurrency(index)) {
        const QString text = shown.toString().trimmed();
        bool ok = true;
        value = text.isEmpty() ? QVariant() : QVariant(QLocale().toDouble(text, &ok));
        if (!ok)
            return; // not a number: the field keeps its value, the editor the text
    }
    if (model->setData(index, value, Qt::EditRole))
        editor->setProperty(LoadedValue, shown);
}
