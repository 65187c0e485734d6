/*
 * Joins one bank's account window to the session-wide undo list. Posts from the accounts model,
 * and from the lines model once setLines() gives it, are pushed as steps. The buttons and keyboard
 * shortcuts both lead to run(). The buttons' enabled state and tooltips follow every change of the
 * list. run() does nothing when the list holds no step for this bank. Otherwise it drops pending
 * edits in both models and replays the step, and it emits rowsChanged only when the replay did not
 * throw.
 */
#include "accounts/accountundo.h"

#include "store/accounttablemodel.h"
#include "store/apperror.h"
#include "store/undolist.h"
#include "widgets/messages.h"

#include <QShortcut>
#include <QToolButton>

AccountUndo::AccountUndo(const QString &bankCode, AccountTableModel *accounts,
                         QToolButton *undoButton, QToolButton *redoButton, QWidget *owner)
    : QObject(owner), m_bankCode(bankCode), m_accounts(accounts), m_undoButton(undoButton),
      m_redoButton(redoButton), m_owner(owner)
{
    follow(m_accounts);
    setupButtons();
    setupShortcuts();
}

void AccountUndo::setLines(AccountTableModel *lines)
{
    m_lines = lines;
    follow(lines);
}

void AccountUndo::follow(AccountTableModel *model)
{
    // All followed models push into the one session list; the bank code is given only when steps
    // are asked for or taken.
    connect(model, &AccountTableModel::posted, this,
            [](const UndoStep &step) { UndoList::session().push(step); });
}

void AccountUndo::setupButtons()
{
    connect(m_undoButton, &QToolButton::clicked, this, &AccountUndo::undo);
    connect(m_redoButton, &QToolButton::clicked, this, &AccountUndo::redo);
    connect(&UndoList::session(), &UndoList::changed, this, &AccountUndo::updateButtons);
    // Once here, so that the buttons are right before the list first changes.
    updateButtons();
}

void AccountUndo::setupShortcuts()
{
    auto *undo = new QShortcut(QKeySequence::Undo, m_owner);
    undo->setObjectName(QStringLiteral("UndoShortcut"));
    connect(undo, &QShortcut::activated, this, &AccountUndo::undo);
    // Bound to Ctrl+Y itself, not to QKeySequence::Redo, whose keys differ by platform, so the key
    // matches the tooltip.
    auto *redo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y), m_owner);
    redo->setObjectName(QStringLiteral("RedoShortcut"));
    connect(redo, &QShortcut::activated, this, &AccountUndo::redo);
}

void AccountUndo::undo()
{
    run(false);
}

void AccountUndo::redo()
{
    run(true);
}

void AccountUndo::run(bool forward)
{
    UndoList &list = UndoList::session();
    // Returning before the cancels keeps typed edits when there is nothing to do for this bank.
    if (forward ? !list.canRedo(m_bankCode) : !list.canUndo(m_bankCode))
        return;
    // What was typed and not saved goes, as Esc takes it back.
    m_accounts->cancel();
    if (m_lines)
        m_lines->cancel();
    try {
        if (forward)
            list.redo(m_bankCode);
        else
            list.undo(m_bankCode);
    } catch (const AppError &error) {
        Messages::showError(m_owner, error);
        return;
    }
    emit rowsChanged();
}

void AccountUndo::updateButtons()
{
    const UndoList &list = UndoList::session();
    // A read-only window keeps both buttons disabled, though the tooltips still name the steps.
    const bool readOnly = m_accounts->isReadOnly();
    m_undoButton->setEnabled(!readOnly && list.canUndo(m_bankCode));
    m_redoButton->setEnabled(!readOnly && list.canRedo(m_bankCode));
    m_undoButton->setToolTip(list.canUndo(m_bankCode)
                                 ? QStringLiteral("撤销%1 (Ctrl+Z)").arg(list.undoLabel(m_bankCode))
                                 : QStringLiteral("没有可撤销的操作"));
    m_redoButton->setToolTip(list.canRedo(m_bankCode)
                                 ? QStringLiteral("重做%1 (Ctrl+Y)").arg(list.redoLabel(m_bankCode))
                                 : QStringLiteral("没有可重做的操作"));
}
