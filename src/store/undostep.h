#pragma once

#include "store/fieldkind.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <vector>

// One step of this session's work in a bank, as undo takes it back: fields of a row changed,
// rows added, or rows removed (which the history holds whole). Undoing a step runs its inverse
// and gives the step that takes that back in turn, which redo runs.
struct UndoStep
{
    enum class Kind
    {
        Edit,   // fields of one row: before -> after
        Add,    // accounts (by row key) or one account's statement lines (by row key) added
        Remove, // accounts or lines removed: history rows first..last hold them
        Group,  // edits of several rows made as one (a paste), taken back together
    };
    struct Field
    {
        QString name;
        FieldKind kind = FieldKind::Other;
        QVariant before; // raw, as the model keeps values
        QVariant after;
    };

    Kind kind = Kind::Edit;
    QString bank;
    bool lines = false;  // statement lines rather than accounts
    QString table;       // Edit: the table of the row
    qint64 key = -1;     // Edit: the row's key
    QList<Field> fields; // Edit
    QList<qint64> keys;  // Add: the rows' keys
    qint64 account = -1; // lines: the account they belong to
    qint64 first = 0;    // Remove: the history rows holding them
    qint64 last = -1;
    QList<qint64> numbers; // Remove of accounts: their indexIDs
    QString label;         // what the step did, for the button's tip: 修改, 新增, 删除 ...
    std::vector<UndoStep> parts; // Group: its edits, in the order they were made

    // Accounts (or, with lines, one account's lines) that were added.
    static UndoStep added(const QString &bank, const QList<qint64> &keys, const QString &label)
    {
        UndoStep step;
        step.kind = Kind::Add;
        step.bank = bank;
        step.keys = keys;
        step.label = label;
        return step;
    }
    // Accounts numbered so (or, with lines, lines) that the history rows first..last hold.
    static UndoStep removed(const QString &bank, qint64 first, qint64 last,
                            const QList<qint64> &numbers, const QString &label)
    {
        UndoStep step;
        step.kind = Kind::Remove;
        step.bank = bank;
        step.first = first;
        step.last = last;
        step.numbers = numbers;
        step.label = label;
        return step;
    }
};
