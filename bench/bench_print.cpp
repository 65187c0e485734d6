// Times the print preview of a 10,000-account list until its pages are ready: our page-by-page
// QPainter report next to a QTextDocument table of the same rows rendered into the same preview.
#include "benchgoal.h"
#include "reports/reportdocument.h"
#include "reports/reportpainter.h"
#include "reports/reportpreview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStandardItemModel>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <cstdio>
#include <functional>

namespace {
// The number of model rows to build. The reference document gets a table with this many rows plus
// a header row.
const int Accounts = 10000;
// The target for the single ratio of our preview time to the QTextDocument preview time.
const double Goal = 0.25;

// Columns a bank's list shows, values as the store gives them.
ReportTable accountList(QStandardItemModel *model)
{
    // Each entry holds a model column index, a title and a kind. The indices 0 to 7 match the
    // order of the values set in each row below.
    const QList<ReportColumn> columns = {{0, QStringLiteral("户名"), FieldKind::Other},
                                         {1, QStringLiteral("账号"), FieldKind::Other},
                                         {2, QStringLiteral("开户行"), FieldKind::Other},
                                         {3, QStringLiteral("卡类型"), FieldKind::Other},
                                         {4, QStringLiteral("开户日期"), FieldKind::DateTime},
                                         {5, QStringLiteral("余额"), FieldKind::Currency},
                                         {6, QStringLiteral("已销户"), FieldKind::Boolean},
                                         {7, QStringLiteral("备注"), FieldKind::Other}};
    model->setRowCount(Accounts);
    model->setColumnCount(int(columns.size()));
    for (int n = 0; n < Accounts; ++n) {
        // Every value comes from n. The account number is 62880 followed by n padded to 14 digits.
        // At n = 13 the date is 2019-02-14. At n = 3 the balance is 23757 / 100 = 237.57. Every
        // 17th row is flagged closed, starting at 0, and only every fifth row has a remark.
        const QVariantList values = {QStringLiteral("客户%1").arg(n),
                                     QStringLiteral("62880%1").arg(n, 14, 10, QLatin1Char('0')),
                                     QStringLiteral("青禾银行第%1支行").arg(n % 37),
                                     n % 3 ? QStringLiteral("借记卡") : QStringLiteral("存折"),
                                     QStringLiteral("2019-%1-%2T09:30:00")
                                         .arg(n % 12 + 1, 2, 10, QLatin1Char('0'))
                                         .arg(n % 28 + 1, 2, 10, QLatin1Char('0')),
                                     (n * 7919 % 10000000) / 100.0,
                                     n % 17 == 0 ? 1 : 0,
                                     n % 5 ? QString() : QStringLiteral("按月对账")};
        for (int column = 0; column < values.size(); ++column)
            model->setData(model->index(n, column), values.at(column));
    }
    // The table reads from model, which main owns, so the model must outlive it.
    return ReportTable(model, columns);
}

// The table has one header row followed by one row per record. The caller owns the returned
// document.
QTextDocument *textTable(const ReportTable &table)
{
    auto *document = new QTextDocument;
    QTextCursor cursor(document);
    QTextTable *grid = cursor.insertTable(table.rowCount() + 1, table.columnCount());
    for (int column = 0; column < table.columnCount(); ++column)
        grid->cellAt(0, column).firstCursorPosition().insertText(table.column(column).title);
    for (int row = 0; row < table.rowCount(); ++row) {
        for (int column = 0; column < table.columnCount(); ++column)
            grid->cellAt(row + 1, column).firstCursorPosition().insertText(table.text(row, column));
    }
    return document;
}

// Milliseconds until a preview holds every page the painter draws; the page count by pointer.
double timePreview(const ReportDocument &report, const std::function<void(QPrinter *)> &paint,
                   int *pages)
{
    // The clock starts before the printer and the widget are built, so their setup counts toward
    // the time.
    QElapsedTimer clock;
    clock.start();
    QPrinter printer(QPrinter::HighResolution);
    ReportPreview::setupPrinter(&printer, report);
    QPrintPreviewWidget preview(&printer);
    QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, paint);
    // updatePreview emits paintRequested, which runs paint on the preview's printer. The page
    // count is read once it returns.
    preview.updatePreview();
    *pages = preview.pageCount();
    return clock.nsecsElapsed() / 1e6;
}
} // namespace

int main(int argc, char *argv[])
{
    // The platform is chosen when QApplication is constructed, so it must be set before this point
    // to run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardItemModel model;
    const ReportTable table = accountList(&model);
    // The fixed date keeps the report the same on every run.
    const ReportDocument report =
        ReportDocument::list(QStringLiteral("青禾银行"), QDate(2026, 12, 13), table);

    int ourPages = 0;
    const double ours = timePreview(
        report, [&](QPrinter *printer) { ReportPainter(report).paint(printer); }, &ourPages);

    int referencePages = 0;
    const double reference = timePreview(
        report,
        [&](QPrinter *printer) {
            // The document is built inside the callback, so its construction is part of the
            // reference time. The unique_ptr deletes it after printing.
            std::unique_ptr<QTextDocument> document(textTable(table));
            document->print(printer);
        },
        &referencePages);

    // Below 1 our preview is the faster of the two. For example, 200 ms against 1000 ms gives 0.2,
    // which is then compared with 0.25.
    const double ratio = ours / reference;
    std::printf("print preview of %d accounts, %lld columns, until the pages are ready:\n",
                Accounts, qlonglong(table.columnCount()));
    std::printf("  QPainter page by page:   %9.1f ms  (%d pages)\n", ours, ourPages);
    std::printf("  QTextDocument table:     %9.1f ms  (%d pages, reference)\n", reference,
                referencePages);
    std::printf("  ratio %.3f   %s\n", ratio, goalText(Goal, goalVerdict(ratio, Goal)).constData());
    return 0;
}
