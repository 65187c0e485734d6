/*
 * Runs the adding and deleting of statement lines for one bank's grid. Each checks that the grid's
 * model is open and filtered on a whole account number, commits any open editor and posts the
 * pending row, then does the store operation. An undo step marked as a lines step for that account
 * goes on the session's list, the model's rows are updated by key, and linesChanged tells
 * listeners that the totals are out of date. An AppError is shown to the user and ends the
 * operation.
 */
#include "accounts/statementlineoperations.h"

#include "accounts/accountgrid.h"
#include "accounts/accountrowdelegate.h"
#include "store/accounttablemodel.h"
#include "store/apperror.h"
#include "store/connection.h"
#include "store/statementlinerecords.h"
#include "store/undolist.h"
#include "widgets/messages.h"

#include <QHeaderView>

namespace {
// A delete of up to five lines names each one in the question; six or more give only the count.
constexpr int NamedLines = 5;  // more than this many are counted, not named
constexpr int NamedCells = 3;  // cells that name a line in the question
// A cell longer than 20 characters becomes its first 20 and an ellipsis.
constexpr int CellLength = 20; // a long remark is cut short there
} // namespace

StatementLineOperations::StatementLineOperations(const QString &bankCode, AccountGrid *grid,
                                                 QWidget *owner)
    : QObject(owner), m_bankCode(bankCode), m_grid(grid), m_owner(owner)
{
}

StatementLineRecords StatementLineOperations::records() const
{
    return StatementLineRecords(Connection::accountsName(), m_bankCode);
}

bool StatementLineOperations::accountNumber(qint64 *number) const
{
    // The account comes from the model's filter value. A model that is missing, closed,
    // unfiltered, or filtered on a value that is no whole number gives false and an info message,
    // and *number is then not to be used.
    const AccountTableModel *model = m_grid->accountModel();
    bool ok = false;
    if (model && model->isOpen() && !model->filter().value.isNull())
        *number = model->filter().value.toLongLong(&ok);
    if (!ok)
        Messages::showInfo(m_owner, QStringLiteral("请选择对象用户！"));
    return ok;
}

void StatementLineOperations::addLine()
{
    qint64 number = 0;
    // The editor is committed only once an account is known; a refused commit ends the add.
    if (!accountNumber(&number) || !m_grid->commitOpenEditor())
        return;
    AccountTableModel *model = m_grid->accountModel();
    try {
        // Any pending row is posted first; a refused post throws, and no line is added.
        model->post();
        const qint64 key = records().addLine(number);
        // The step holds only the new key and is marked as a lines step for this account number.
        UndoStep step = UndoStep::added(m_bankCode, {key}, QStringLiteral("新增明细"));
        step.lines = true;
        step.account = number;
        UndoList::session().push(step);
        emit linesChanged();
        // insertKey gives the row where the model placed the new key; that row becomes current.
        m_grid->setCurrentRowAtStart(model->insertKey(key));
    } catch (const AppError &error) {
        Messages::showError(m_owner, QStringLiteral("没有新增明细。\n%1").arg(error.text()));
        return;
    }
    // Cell mode and focus follow only a successful add, since the catch returns before them.
    m_grid->setMode(AccountGrid::Mode::Cell);
    m_grid->setFocus();
}

void StatementLineOperations::deleteLines()
{
    qint64 number = 0;
    if (!accountNumber(&number))
        return;
    AccountTableModel *model = m_grid->accountModel();
    // An empty model gives no rows whatever the grid reports, so the message shows.
    const QList<int> rows = model->recordCount() > 0 ? m_grid->selectedRows() : QList<int>();
    if (rows.isEmpty()) {
        Messages::showInfo(m_owner, QStringLiteral("这个帐户没有可删除的明细。"));
        return;
    }
    if (!m_grid->commitOpenEditor() || !confirmDelete(rows))
        return;
    QList<qint64> keys;
    // Keys are taken before any cancel or post, while the rows still index the lines the user
    // chose.
    for (int row : rows)
        keys << model->keyAt(row);
    // A line that goes takes its pending change with it; another one is posted first.
    if (rows.contains(model->pendingRow()))
        model->cancel();
    // With rows 4, 5 and 6 of 10 deleted, 7 remain and row 4 becomes current; with rows 8 and 9
    // deleted, qMin(8, 7) makes row 7, the last, current; deleting every line gives -1.
    const int first = rows.first();
    try {
        model->post();
        StatementLineRecords lines = records();
        lines.deleteLines(keys, number);
        // The undo step is built from the range lastDeleted reports after the store's delete, not
        // from the keys asked for.
        UndoStep step = UndoStep::removed(m_bankCode, lines.lastDeleted().first,
                                          lines.lastDeleted().last, {}, QStringLiteral("删除明细"));
        step.lines = true;
        step.account = number;
        UndoList::session().push(step);
        // The model drops the rows by key only after the store and the undo list have both taken
        // the step.
        model->removeKeys(keys);
    } catch (const AppError &error) {
        Messages::showError(m_owner, QStringLiteral("没有删除明细。\n%1").arg(error.text()));
        return;
    }
    emit linesChanged();
    m_grid->setCurrentRow(qMin(first, model->recordCount() - 1));
}

bool StatementLineOperations::confirmDelete(const QList<int> &rows) const
{
    QString detail;
    if (rows.size() <= NamedLines) {
        QStringList names;
        for (int row : rows)
            names << lineLabel(row);
        detail = QStringLiteral("将删除：%1。").arg(names.join(QStringLiteral("；")));
    } else {
        detail = QStringLiteral("将删除所选的 %1 条明细。").arg(rows.size());
    }
    // Only Ok returns true; any other way of closing the box keeps the lines.
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"),
                    QStringLiteral("是否删除所选明细，删除后不恢复！"),
                    QMessageBox::Ok | QMessageBox::Cancel, m_owner);
    box.setInformativeText(detail);
    box.setDefaultButton(QMessageBox::Cancel); // Enter must not delete for good
    return Messages::run(box) == QMessageBox::Ok;
}

// "第 3 条（2024-01-02 工资 1,000.00）": the record number and the first shown cells that hold
// something, as the grid shows them.
QString StatementLineOperations::lineLabel(int row) const
{
    const AccountTableModel *model = m_grid->accountModel();
    const QHeaderView *titles = m_grid->horizontalHeader();
    QStringList cells;
    // Columns are walked in the order shown, so moved columns name the line as the user sees it,
    // stopping once three non-empty cells are found.
    for (int visual = 0; visual < titles->count() && cells.size() < NamedCells; ++visual) {
        const int column = titles->logicalIndex(visual);
        // Hidden and Boolean columns are skipped.
        if (titles->isSectionHidden(column) || model->fieldKind(column) == FieldKind::Boolean)
            continue;
        // simplified() folds line breaks and runs of spaces, so a multi-line remark stays on one
        // line of the question.
        QString text = m_grid->rowDelegate()->cellText(model->index(row, column)).simplified();
        if (text.size() > CellLength)
            text = text.left(CellLength) + QStringLiteral("…");
        // Empty cells do not count toward the three.
        if (!text.isEmpty())
            cells << text;
    }
    // Labels count from 1: row 2 reads as the third line.
    const QString number = QStringLiteral("第 %1 条").arg(row + 1);
    return cells.isEmpty() ? number
                           : QStringLiteral("%1（%2）").arg(number, cells.join(QLatin1Char(' ')));
}
