/*
 * Builds report tables from an account grid and sends them to print preview or to export. list()
 * turns the grid's view into a ReportTable, each column tagged with its field kind from the
 * account model, and is the one source of the other three calls. Those calls stamp what they
 * produce with the current bank's name and today's date.
 */
#include "reports/accountreports.h"

#include "accounts/accountgrid.h"
#include "reports/reportdocument.h"
#include "reports/reportexport.h"
#include "reports/reportpreview.h"
#include "reports/reportview.h"
#include "shell/appstate.h"
#include "shell/messages.h"
#include "store/accounttablemodel.h"

ReportTable AccountReports::list(const AccountGrid *grid)
{
    const AccountTableModel *model = grid->accountModel();
    // A grid with no model, or one whose model is not open, yields an empty table.
    if (!model || !model->isOpen())
        return {};
    return ReportView::table(grid, [model](int section) { return model->fieldKind(section); });
}

void AccountReports::previewList(const AccountGrid *grid, QWidget *parent)
{
    const ReportDocument document =
        ReportDocument::list(AppState::CurrentBankName, QDate::currentDate(), list(grid));
    if (document.isEmpty()) {
        ShowInfo(parent, QStringLiteral("列表中没有帐户，没有可打印的内容。"));
        return;
    }
    ReportPreview::exec(document, parent);
}

void AccountReports::previewAccount(const AccountGrid *grid, const ReportTable &lines,
                                    QWidget *parent)
{
    const int row = grid->currentRow();
    const ReportTable accounts = list(grid);
    // The grid's current row indexes the same table list() built, so it is checked against that
    // table's row count: no current row (-1) and a closed model (no rows) both stop here.
    if (row < 0 || row >= accounts.rowCount()) {
        ShowInfo(parent, QStringLiteral("请选择对象用户！"));
        return;
    }
    ReportPreview::exec(ReportDocument::account(AppState::CurrentBankName, QDate::currentDate(),
                                                accounts, row, lines),
                        parent);
}

void AccountReports::exportList(const AccountGrid *grid, QWidget *parent)
{
    ReportExport::exec(list(grid), AppState::CurrentBankName, QDate::currentDate(), parent);
}
