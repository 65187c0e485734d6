/*
 * Builds the account window's printable and exportable reports from what the grid shows, dated
 * today and headed by the bank's name, and hands them to preview or export. list turns the grid's
 * visible layout into a ReportTable after every key has been loaded. The other functions check
 * that there is something to show, report problems in message boxes, and confirm a written file
 * through SavedNotice.
 */
#include "accounts/accountreports.h"

#include "accounts/accountgrid.h"
#include "accounts/savednotice.h"
#include "reports/reportdocument.h"
#include "reports/reportexport.h"
#include "reports/reportpreview.h"
#include "reports/reportview.h"
#include "reports/statementlines.h"
#include "store/accounttablemodel.h"
#include "store/apperror.h"
#include "store/connection.h"
#include "widgets/messages.h"

#include <QDir>
#include <memory>

ReportTable AccountReports::list(const AccountGrid *grid)
{
    AccountTableModel *model = grid->accountModel();
    // A missing or closed model gives an empty table, which the callers treat as nothing to print
    // or export.
    if (!model || !model->isOpen())
        return {};
    // The AppError is not caught here; it reaches the caller.
    model->completeKeys(); // every row, not only those read so far; throws AppError
    return ReportView::table(grid, [model](int section) { return model->fieldKind(section); });
}

void AccountReports::previewList(const Bank &bank, const AccountGrid *grid, QWidget *parent)
{
    const ReportDocument document =
        ReportDocument::list(bank.name, QDate::currentDate(), list(grid));
    if (document.isEmpty()) {
        Messages::showInfo(parent, QStringLiteral("列表中没有帐户，没有可打印的内容。"));
        return;
    }
    ReportPreview::exec(document, parent, &SavedNotice::show);
}

void AccountReports::previewAccount(const Bank &bank, const AccountGrid *grid,
                                    const ReportTable &lines, QWidget *parent)
{
    const int row = grid->currentRow();
    const ReportTable accounts = list(grid);
    // The row is checked against the table built from all keys, not only the rows read so far.
    if (row < 0 || row >= accounts.rowCount()) {
        Messages::showInfo(parent, QStringLiteral("请选择对象用户！"));
        return;
    }
    ReportPreview::exec(
        ReportDocument::account(bank.name, QDate::currentDate(), accounts, row, lines), parent,
        &SavedNotice::show);
}

void AccountReports::previewAccount(const Bank &bank, const AccountGrid *grid, QWidget *parent)
{
    const AccountTableModel *model = grid->accountModel();
    const int row = grid->currentRow();
    if (!model || !model->isOpen() || row < 0 || row >= model->rowCount()) {
        Messages::showInfo(parent, QStringLiteral("请选择对象用户！"));
        return;
    }
    const qint64 number =
        model->value(row, model->fieldIndex(QStringLiteral("indexID"))).toLongLong();
    std::unique_ptr<StatementLines> lines;
    try {
        // The constructor reads the lines and throws AppError on failure; in that case nothing is
        // previewed.
        lines = std::make_unique<StatementLines>(Connection::accountsName(), bank.code, number);
    } catch (const AppError &error) {
        Messages::showError(
            parent, QStringLiteral("无法读取这个帐户的明细，没有打印。\n%1").arg(error.text()));
        return;
    }
    previewAccount(bank, grid, lines->table(), parent);
}

void AccountReports::exportList(const Bank &bank, const AccountGrid *grid, QWidget *parent)
{
    const ReportTable table = list(grid);
    // A closed or missing model also ends here, since list then returns an empty table.
    if (table.columnCount() == 0) {
        Messages::showInfo(parent, QStringLiteral("没有可导出的内容。"));
        return;
    }
    const QString path = ReportExport::askPath(bank.name, QDate::currentDate(), parent);
    // An empty path ends the export without a message.
    if (path.isEmpty())
        return;
    // write returns error text, which is empty on success.
    const QString error = ReportExport::write(table, path);
    if (!error.isEmpty())
        Messages::showError(
            parent,
            QStringLiteral("没有导出“%1”。\n%2").arg(QDir::toNativeSeparators(path), error));
    else
        SavedNotice::show(parent, path);
}
