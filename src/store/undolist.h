#pragma once

#include "store/undostep.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

// This session's steps, per bank, for 撤销 and 重做. Undo takes back the last step done in the
// bank and redo does it again, each in one transaction recorded in the history as what it does
// (a delete's undo is an insert). A step that cannot be taken back (someone else has changed a
// field it would restore, or taken a number it would bring back) is refused with AppError and
// nothing changes; it stays where it was. Emptied by an import, a restore and an engine switch.
class UndoList : public QObject
{
    Q_OBJECT

public:
    // The one list of the running program.
    static UndoList &session();

    void push(const UndoStep &step); // a new step drops what could be redone
    bool canUndo(const QString &bank) const;
    bool canRedo(const QString &bank) const;
    QString undoLabel(const QString &bank) const;
    QString redoLabel(const QString &bank) const;
    // Give the step that was taken back (or done again). Throw AppError.
    UndoStep undo(const QString &bank);
    UndoStep redo(const QString &bank);
    void clear();
    // The last step done in the bank goes without being taken back when it is the addition of
    // exactly this account: the account was removed again as never used (an untouched 新增).
    void forgetAdded(const QString &bank, qint64 key);

signals:
    void changed();

private:
    QHash<QString, QList<UndoStep>> m_done;
    QHash<QString, QList<UndoStep>> m_undone;
};
