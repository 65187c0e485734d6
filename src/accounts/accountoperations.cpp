/*
 * Runs the account window's new, copy and delete commands against the bank's account records, and
 * keeps the list model, the grid's current row and the session undo list in step with them. Each
 * command first posts any pending edit through postPending, then calls the store and pushes an
 * undo step. It then changes the model in place by key and emits showAccountRequested so the
 * window makes the affected account current. A freshly added account is held in m_fresh until it
 * is kept or left; leaving its row or backing out deletes it again and drops its undo step. Store
 * failures arrive as AppError and are shown to the user instead of propagating.
 */
#include "accounts/accountoperations.h"

#include "accounts/accountgrid.h"
#include "accounts/fieldeditorpanel.h"
#include "store/accountrecords.h"
#include "store/accounttablemodel.h"
#include "store/apperror.h"
#include "store/blanktext.h"
#include "store/connection.h"
#include "store/pendingrows.h"
#include "store/undolist.h"
#include "widgets/messages.h"

#include <QHeaderView>
#include <QLocale>
#include <QProgressDialog>
#include <QSet>
#include <QTimer>
#include <utility>

namespace {
// Formats a count with group separators, so 12345 reads as "12,345" in an English locale.
QString grouped(qint64 count)
{
    QLocale locale;
    // Clearing OmitGroupSeparator turns separators on even when the default locale was set to
    // leave them out.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(count);
}

const QString DeleteQuestion = QStringLiteral("是否删除所选用户，删除后不恢复！");
constexpr int NamedAccounts = 5; // more than this many are counted, not named
} // namespace

AccountOperations::AccountOperations(const QString &bankCode, AccountTableModel *model,
                                     AccountGrid *grid, FieldEditorPanel *panel, QWidget *owner)
    : QObject(owner), m_bankCode(bankCode), m_model(model), m_grid(grid), m_panel(panel),
      m_owner(owner)
{
}

void AccountOperations::newAccount()
{
    // The new row must not be created while another row still holds an unposted edit; a refused
    // edit stops the command here.
    if (!postPending())
        return;
    AccountRecords::Added added;
    try {
        added = records().createAccount();
    } catch (const AppError &error) {
        Messages::showError(m_owner, error);
        return;
    }
    // The undo step is pushed before the row joins the list, so an account the model could not
    // take still exists in the database and can still be undone.
    pushAdded(added.rowid, QStringLiteral("新增"));
    if (!joinList(added.rowid))
        return;
    emit showAccountRequested(added.rowid);
    // Only once the list shows it: a list that could not take it edits nothing.
    const int row = m_model->rowOfKey(added.rowid);
    if (row >= 0 && row == m_grid->currentRow())
        emit editRequested();
    try {
        // m_fresh lets leftRow and backOutOfNewAccount delete this account again if the clerk
        // leaves it untouched; when FreshAccount::of throws, m_fresh keeps whatever it held
        // before.
        m_fresh = FreshAccount::of(m_model, added);
    } catch (const AppError &) {
        // Not found in the list: it stays, as any account does.
    }
}

void AccountOperations::copyAccount()
{
    // The current row of this window: the one highlighted, whatever else is selected.
    const int row = m_grid->currentRow();
    const QString selected = m_model->isOpen() && row >= 0 && row < m_model->recordCount()
                                 ? BlankText::trimmed(m_model->text(row, QStringLiteral("indexID")))
                                 : QString();
    if (selected.isEmpty()) {
        Messages::showInfo(m_owner, QStringLiteral("请选择对象用户！"));
        return;
    }
    bool ok = false;
    // A number such as "00042" gives 42; text like "A-7" fails toLongLong and the copy is refused
    // with the message below.
    const qint64 oldNumber = selected.toLongLong(&ok);
    if (!ok) {
        Messages::showError(m_owner,
                            QStringLiteral("所选用户的编号“%1”不是整数，无法复制。").arg(selected));
        return;
    }
    if (!postPending())
        return;
    if (isFresh(row))
        m_fresh.reset(); // the clerk means the new account: it is the copy's source
    AccountRecords::Added added;
    try {
        added = records().copyAccount(oldNumber);
    } catch (const AppError &error) {
        Messages::showError(m_owner, error);
        return;
    }
    pushAdded(added.rowid, QStringLiteral("复制"));
    // Unlike newAccount, a copy is made current but not switched into edit mode, and it is not
    // tracked as fresh.
    if (joinList(added.rowid))
        emit showAccountRequested(added.rowid);
}

void AccountOperations::pushAdded(qint64 rowid, const QString &label)
{
    // The step carries the bank code and the single rowid, so undo can take exactly this account
    // out again; the label is the step's shown name.
    UndoList::session().push(UndoStep::added(m_bankCode, {rowid}, label));
}

void AccountOperations::deleteAccount()
{
    // An empty model never asks the grid for a selection.
    const QList<int> rows = m_model->recordCount() > 0 ? m_grid->selectedRows() : QList<int>();
    QList<qint64> keys;
    keys.reserve(rows.size());
    for (int row : rows)
        keys << m_model->keyAt(row);
    // The question comes before posting, so Cancel leaves pending edits as they are; with no keys
    // the command ends after the question.
    if (!confirmDelete(rows, keys) || !postPending() || keys.isEmpty())
        return;
    // Worked out before anything is removed, because keyAfterDelete reads row positions from the
    // model as it still stands.
    const qint64 next = keyAfterDelete(rows);
    AccountRecords deleting = records();
    try {
        // More than ProgressFrom (1000) keys gets a window-modal progress dialog shown at once;
        // the empty button text gives it no cancel button, and the callback moves it to the count
        // done so far.
        if (keys.size() > ProgressFrom) {
            QProgressDialog progress(
                QStringLiteral("正在删除 %1 个用户……").arg(grouped(keys.size())), QString(), 0,
                int(keys.size()), m_owner);
            progress.setWindowTitle(QStringLiteral("删除"));
            progress.setWindowModality(Qt::WindowModal);
            progress.setMinimumDuration(0);
            progress.setValue(0);
            deleting.deleteAccounts(keys, [&progress](int done) { progress.setValue(done); });
        } else {
            deleting.deleteAccounts(keys);
        }
    } catch (const AppError &error) {
        Messages::showError(m_owner, error);
        return;
    }
    // lastDeleted comes from the same AccountRecords object that deleted, and its range and
    // numbers are what undo needs to restore the accounts.
    const AccountRecords::DeletedHistory &deleted = deleting.lastDeleted();
    UndoList::session().push(UndoStep::removed(m_bankCode, deleted.first, deleted.last,
                                               deleted.numbers, QStringLiteral("删除")));
    m_model->removeKeys(keys); // the rest of the list stays as it was read
    emit showAccountRequested(next);
}

bool AccountOperations::confirmDelete(const QList<int> &rows, const QList<qint64> &keys)
{
    QString detail;
    if (!rows.isEmpty()) {
        QString lines;
        try {
            // The count covers every selected key; a failing count only drops this clause from the
            // question.
            lines = QStringLiteral("，连同 %1 条明细")
                        .arg(grouped(records().statementLineCount(keys, m_model->rowKey())));
        } catch (const AppError &) {
            // Without a count the question still says which accounts go.
        }
        // Up to five rows are named through accountLabel; with seven selected the text counts them
        // as 7 instead.
        if (rows.size() <= NamedAccounts) {
            QStringList names;
            for (int row : rows)
                names << accountLabel(row);
            detail = QStringLiteral("将删除：%1%2。").arg(names.join(QStringLiteral("、")), lines);
        } else {
            detail = QStringLiteral("将删除所选的 %1 个用户%2。").arg(grouped(rows.size()), lines);
        }
    }
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), DeleteQuestion,
                    QMessageBox::Ok | QMessageBox::Cancel, m_owner);
    // Beyond this session the question's main text still holds.
    box.setInformativeText(detail + (detail.isEmpty() ? QString() : QStringLiteral("\n")) +
                           QStringLiteral("程序运行期间，可以用“撤销”把删除的用户恢复回来。"));
    box.setDefaultButton(QMessageBox::Cancel); // Enter must not delete for good
    return Messages::run(box) == QMessageBox::Ok;
}

QString AccountOperations::accountLabel(int row) const
{
    // 户名, else the first shown column holding text.
    int nameColumn = m_model->fieldIndex(QStringLiteral("户名"));
    const QHeaderView *header = m_grid->horizontalHeader();
    // Runs only while no 户名 column exists; it stops at the first visible column of kind Other
    // whose value in this row is a string, so a later column never replaces it.
    for (int column = 0; nameColumn < 0 && column < m_model->columnCount(); ++column) {
        if (!header->isSectionHidden(column) && m_model->fieldKind(column) == FieldKind::Other &&
            m_model->value(row, column).typeId() == QMetaType::QString)
            nameColumn = column;
    }
    const QString number = m_model->text(row, QStringLiteral("indexID"));
    const QString name = nameColumn >= 0 ? m_model->value(row, nameColumn).toString() : QString();
    const QString shown = name.isEmpty() ? QStringLiteral("（无名）") : name;
    // With name 张三 and number 12 this gives 张三（编号 12）; an empty number leaves the name alone, and
    // an empty name uses the placeholder.
    return number.isEmpty() ? shown : QStringLiteral("%1（编号 %2）").arg(shown, number);
}

qint64 AccountOperations::keyAfterDelete(const QList<int> &rows) const
{
    // The account that takes the first deleted row's place, else the last one before it.
    const QSet<int> going(rows.cbegin(), rows.cend());
    // Expects at least one row. For rows {2,3} of five it returns row 4's key; for rows {3,4} the
    // forward scan finds nothing and the backward scan returns row 2's key; if every row goes, it
    // returns -1.
    for (int row = rows.first(); row < m_model->recordCount(); ++row) {
        if (!going.contains(row))
            return m_model->keyAt(row);
    }
    for (int row = rows.first() - 1; row >= 0; --row) {
        if (!going.contains(row))
            return m_model->keyAt(row);
    }
    return -1;
}

void AccountOperations::backOutOfNewAccount()
{
    // m_fresh is cleared before the attempt, so the same account is backed out at most once.
    backOut(std::exchange(m_fresh, std::nullopt));
}

void AccountOperations::leftRow(int current)
{
    // Nothing is pending, or the clerk is still on the new account's row.
    if (!m_fresh || isFresh(current))
        return;
    // Not while the view is still moving its current row: the list changes under it.
    QTimer::singleShot(0, this,
                       [this, fresh = std::exchange(m_fresh, std::nullopt)] { backOut(fresh); });
}

bool AccountOperations::isFresh(int row) const
{
    // The match is by key, not by row position, so it still holds after the list has been read
    // again.
    return m_fresh && row >= 0 && row < m_model->recordCount() &&
           m_model->keyAt(row) == m_fresh->key();
}

void AccountOperations::backOut(const std::optional<FreshAccount> &fresh)
{
    try {
        // Nothing further changes unless FreshAccount::remove reports that it deleted the row.
        if (!fresh || !fresh->remove(m_model->connectionName(), m_bankCode))
            return;
        // Undo must not keep a step for an account that no longer exists.
        UndoList::session().forgetAdded(m_bankCode, fresh->key());
        const int row = m_model->rowOfKey(fresh->key());
        if (row < 0)
            return;
        const int current = m_grid->currentRow();
        // If the removed row is current, or nothing is current, its neighbour takes over;
        // otherwise the current account stays current. The key is read before removeKeys shifts
        // the rows.
        const qint64 next =
            row == current || current < 0 ? keyAfterDelete({row}) : m_model->keyAt(current);
        m_model->removeKeys({fresh->key()});
        emit showAccountRequested(next);
    } catch (const AppError &error) {
        Messages::showError(m_owner, error);
    }
}

AccountRecords AccountOperations::records() const
{
    // Each call builds a new AccountRecords on the accounts connection; deleteAccount keeps a
    // single one so lastDeleted reads the object that did the delete.
    return AccountRecords(Connection::accountsName(), m_bankCode);
}

bool AccountOperations::postPending()
{
    // A toolbar click leaves the editors' focus alone: their values are taken here.
    if (!m_grid->commitOpenEditor() || !m_panel->SaveInputData() ||
        (m_lines && !m_lines->commitOpenEditor()))
        return false;
    try {
        // Without a line grid only the account model is posted.
        PendingRows::postTogether({m_model, m_lines ? m_lines->accountModel() : nullptr});
    } catch (const AppError &error) {
        Messages::showError(m_owner, error);
        return false;
    }
    return true;
}

// The added row joins the list by its key; the others stay as they are.
bool AccountOperations::joinList(qint64 rowid)
{
    try {
        m_model->insertKey(rowid);
    } catch (const AppError &error) {
        // A failed insert is reported and the callers then neither make the row current nor edit
        // it.
        Messages::showDatabaseError(error);
        return false;
    }
    return true;
}
