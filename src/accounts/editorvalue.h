#pragma once

#include "accounts/fieldinput.h"

#include <QVariant>
#include <optional>

class AccountTableModel;
class QAbstractItemModel;
class QModelIndex;
class QWidget;

// Moves one field's value between the account model and an editor (line, date-time, memo or
// check box), shared by the grid's in-place editors and the panel's. An editor remembers what
// it was filled with: one the user has not changed writes nothing back, so a NULL stays NULL and
// a date-time keeps its fractional seconds.
class EditorValue
{
public:
    static FieldInput::Kind kindOf(const AccountTableModel *model, int column);

    // Money is shown for reading (in the currency format, with groups) or for editing (plain,
    // so that it reads back as typed).
    enum class Money
    {
        ForEditing,
        ForReading
    };
    static void load(QWidget *editor, FieldInput::Kind kind, const QVariant &editValue,
                     Money money = Money::ForEditing);
    // Numbers sit at the right of their editor, as in the grid.
    static bool alignsRight(FieldInput::Kind kind);
    static bool changed(const QWidget *editor);
    // The value to store, or nothing when the editor's text is no value of the kind.
    static std::optional<QVariant> read(const QWidget *editor, FieldInput::Kind kind);
    // The message for a changed editor whose text is refused; empty when it may be taken.
    static QString refusal(const QWidget *editor, const AccountTableModel *model, int column);
    // Takes a changed, valid value into the model; returns whether the model holds it now.
    static bool store(QWidget *editor, const AccountTableModel *model, QAbstractItemModel *target,
                      const QModelIndex &index);

private:
    static QVariant shown(const QWidget *editor);
};
