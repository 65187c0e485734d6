/*
 * Keeps one undo stack and one redo stack per bank code for the whole session. Undo and redo each
 * take the top step, run it through UndoRunner on the accounts connection, and move the reverse
 * step that comes back onto the other stack with the original label. Every change to either stack
 * emits changed(), and a new push empties that bank's redo stack.
 */
#include "store/undolist.h"

#include "store/connection.h"
#include "store/undorunner.h"

UndoList &UndoList::session()
{
    static UndoList list;
    return list;
}

void UndoList::push(const UndoStep &step)
{
    m_done[step.bank].append(step);
    m_undone.remove(step.bank);
    emit changed();
}

bool UndoList::canUndo(const QString &bank) const
{
    return !m_done.value(bank).isEmpty();
}

bool UndoList::canRedo(const QString &bank) const
{
    return !m_undone.value(bank).isEmpty();
}

QString UndoList::undoLabel(const QString &bank) const
{
    return canUndo(bank) ? m_done.value(bank).last().label : QString();
}

QString UndoList::redoLabel(const QString &bank) const
{
    return canRedo(bank) ? m_undone.value(bank).last().label : QString();
}

UndoStep UndoList::undo(const QString &bank)
{
    QList<UndoStep> &done = m_done[bank];
    if (done.isEmpty())
        return {};
    const UndoStep step = done.last();
    // takeBack runs before anything is removed, so if it throws, both stacks stay as they were.
    UndoStep back = UndoRunner(Connection::accountsName()).takeBack(step);
    back.label = step.label;
    done.removeLast();
    m_undone[bank].append(back);
    emit changed();
    return step;
}

UndoStep UndoList::redo(const QString &bank)
{
    QList<UndoStep> &undone = m_undone[bank];
    if (undone.isEmpty())
        return {};
    const UndoStep step = undone.last();
    UndoStep again = UndoRunner(Connection::accountsName()).takeBack(step);
    again.label = step.label;
    undone.removeLast();
    m_done[bank].append(again);
    emit changed();
    return again;
}

void UndoList::clear()
{
    m_done.clear();
    m_undone.clear();
    emit changed();
}

void UndoList::forgetAdded(const QString &bank, qint64 key)
{
    QList<UndoStep> &done = m_done[bank];
    // Only a last done step that is an Add, with lines false and exactly this one key, is dropped;
    // otherwise nothing changes.
    if (done.isEmpty() || done.last().kind != UndoStep::Kind::Add || done.last().lines ||
        done.last().keys != QList<qint64>{key})
        return;
    done.removeLast();
    emit changed();
}
