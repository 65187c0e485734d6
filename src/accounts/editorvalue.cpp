/*
 * Moves a field's value between the model and one of three editor widgets, told apart by
 * qobject_cast: a check box, a memo or a line editor. load() fills the editor and records what it
 * then shows under a dynamic property. changed() compares the editor against that record. read()
 * turns the editor's content into a value of the field's kind. refusal() and store() both start
 * from changed(), so an editor left as loaded is neither refused nor written.
 */
#include "accounts/editorvalue.h"

#include "accounts/celltext.h"
#include "accounts/nullabledatetimeedit.h"
#include "store/accounttablemodel.h"
#include "store/decimaltext.h"
#include "store/valuetext.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {
// The dynamic property holding what the editor showed after load() or after the last successful
// store().
const char LoadedValue[] = "velmoraLoadedValue";
} // namespace

FieldInput::Kind EditorValue::kindOf(const AccountTableModel *model, int column)
{
    // Without a model, every column is treated as text.
    return model ? FieldInput::kindOf(model->fieldKind(column), model->declaredType(column))
                 : FieldInput::Kind::Text;
}

QVariant EditorValue::shown(const QWidget *editor)
{
    // Any widget other than these three gives an invalid QVariant.
    if (const auto *box = qobject_cast<const QCheckBox *>(editor))
        return box->isChecked();
    if (const auto *memo = qobject_cast<const QPlainTextEdit *>(editor))
        return memo->toPlainText();
    if (const auto *line = qobject_cast<const QLineEdit *>(editor))
        return line->text();
    return {};
}

bool EditorValue::alignsRight(FieldInput::Kind kind)
{
    return kind == FieldInput::Kind::Money || kind == FieldInput::Kind::WholeNumber ||
           kind == FieldInput::Kind::Number;
}

void EditorValue::load(QWidget *editor, FieldInput::Kind kind, const QVariant &editValue,
                       Money money)
{
    if (auto *box = qobject_cast<QCheckBox *>(editor)) {
        box->setChecked(editValue.toBool());
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(editor)) {
        memo->setPlainText(editValue.toString());
    } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        QString text = editValue.toString();
        // Money from a server comes as exact decimal text, to be shown as a number all the same.
        const bool number = AccountTableModel::isNumericValue(editValue) ||
                            (kind == FieldInput::Kind::Money && DecimalText::parse(text.trimmed()));
        // Date-times are handled first, so the money branches never see them.
        if (editValue.typeId() == QMetaType::QDateTime)
            text = FieldInput::dateTimeText(editValue.toDateTime());
        else if (kind == FieldInput::Kind::Money && money == Money::ForReading && number)
            text = ValueText::format(FieldKind::Currency, editValue);
        else if ((kind == FieldInput::Kind::Money || kind == FieldInput::Kind::Number) && number)
            text = FieldInput::moneyText(editValue);
        // Through setLineText(), so text longer than the editor's maxLength is shown read-only.
        CellText::setLineText(line, text);
    }
    // Taken from the filled editor rather than from editValue, so that changed() compares two
    // values the editor has shown.
    editor->setProperty(LoadedValue, shown(editor));
}

bool EditorValue::changed(const QWidget *editor)
{
    const QVariant now = shown(editor);
    const QVariant loaded = editor->property(LoadedValue);
    if (const auto *line = qobject_cast<const QLineEdit *>(editor); line && line->isReadOnly())
        return false; // too long to edit: shown, never written back
    // Equal values count as unchanged only when the two are also alike in being null or not.
    return !(now == loaded && now.isNull() == loaded.isNull());
}

std::optional<QVariant> EditorValue::read(const QWidget *editor, FieldInput::Kind kind)
{
    const QVariant now = shown(editor);
    // A check box's bool is taken as it is; any other editor's text is parsed by kind, which can
    // fail.
    if (qobject_cast<const QCheckBox *>(editor))
        return now;
    return FieldInput::parse(kind, now.toString());
}

QString EditorValue::refusal(const QWidget *editor, const AccountTableModel *model, int column)
{
    // An editor left as loaded is never refused, even when its loaded text would not parse.
    if (!changed(editor))
        return {};
    const FieldInput::Kind kind = kindOf(model, column);
    if (read(editor, kind))
        return {};
    return FieldInput::refusal(model->fieldName(column), shown(editor).toString(), kind);
}

bool EditorValue::store(QWidget *editor, const AccountTableModel *model, QAbstractItemModel *target,
                        const QModelIndex &index)
{
    if (!changed(editor))
        return true;
    const std::optional<QVariant> value = read(editor, kindOf(model, index.column()));
    // Fails when the text does not parse or the model refuses it; the record is kept, so the
    // editor still counts as changed.
    if (!value || !target->setData(index, *value, Qt::EditRole))
        return false;
    // The stored text becomes the new record, so a second store without more typing writes
    // nothing.
    editor->setProperty(LoadedValue, shown(editor));
    return true;
}
