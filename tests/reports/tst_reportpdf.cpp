/*
 * Renders report documents to PDF files, to an in-memory PDF and to the print preview. The written
 * files are checked with the pdftotext and pdfinfo tools through run(). accountList builds
 * numbered accounts whose balance rises by one per row; the list, progress and preview tests use
 * it. List documents are checked for headings and page numbers on every page, for orientation, for
 * wrapping and for column widths. Account documents are checked for the chosen account's fields,
 * the statement lines and the totals that columnTotals derives. The preview test compares the
 * dialog's page count with pdfinfo's count for the same document.
 */
#include "reports/reportdocument.h"
#include "reports/reportlayout.h"
#include "reports/reportpainter.h"
#include "reports/reportpdf.h"
#include "reports/reportpreview.h"
#include "sampletable.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Each test writes into m_dir, which is removed along with the test object. Any failure of an
// external tool aborts the run through run().
class TestReportPdf : public QObject
{
    Q_OBJECT

private slots:
    void list_pdfHoldsChineseTextMoneyAndHeadingsOnEveryPage();
    void list_turnsLandscapeOnlyWhenColumnsAreWide_data();
    void list_turnsLandscapeOnlyWhenColumnsAreWide();
    void list_longTextWrapsAndNumbersPrintWhole();
    void list_valuesPastTheFirstRowsWidenTheirColumn();
    void account_printsFieldsLinesAndTotals();
    void account_totalsAddServerMoneyExactly();
    void account_balanceClosesAtTheLastLineByDate_data();
    void account_balanceClosesAtTheLastLineByDate();
    void account_totalsMoveToANewPageWhenTheLastIsFull();
    void painter_stopsWhenProgressSaysSo();
    void preview_showsTheSamePagesAsThePdf();
    void emptyList_hasNothingToPrint();

private:
    // Static because it uses no test state. It waits up to thirty seconds, treats a timeout or
    // non-zero exit as fatal, and returns standard output decoded as UTF-8.
    static QString run(const QString &program, const QStringList &arguments);
    // pdftotext separates pages with form feeds, which the tests split on; -layout keeps each
    // table row on one text line.
    QString pdfText(const QString &path) { return run("pdftotext", {"-layout", path, "-"}); }
    int pdfPages(const QString &path);
    QString pageSize(const QString &path);
    ReportTable accountList(int rows);

    QTemporaryDir m_dir;
};

QString TestReportPdf::run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
    return QString::fromUtf8(process.readAllStandardOutput());
}

int TestReportPdf::pdfPages(const QString &path)
{
    const QString info = run("pdfinfo", {path});
    const auto match = QRegularExpression("Pages:\\s+(\\d+)").match(info);
    // Returns -1 when pdfinfo prints no Pages line, which fails every count comparison.
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QString TestReportPdf::pageSize(const QString &path)
{
    // Sizes are in points, so A4 portrait reads 595 x 842. No match gives an empty string.
    const auto match =
        QRegularExpression("Page size:\\s+([\\d.]+ x [\\d.]+)").match(run("pdfinfo", {path}));
    return match.captured(1);
}

// Row n gets account 0012 followed by n in four digits (row 1 gives 00120001), the name 一户n, and
// balance 1234567.5 + n. Row 149 therefore shows 1,234,716.50.
ReportTable TestReportPdf::accountList(int rows)
{
    QList<QVariantList> values;
    for (int row = 0; row < rows; ++row)
        values.append({QString("0012%1").arg(row, 4, 10, QChar('0')), QString("一户%1").arg(row),
                       1234567.5 + row, "2024-05-06T07:08:09", 1});
    auto *model = sampleModel(values, 5, this);
    return ReportTable(model, {{0, "帐号", FieldKind::Other},
                               {1, "户名", FieldKind::Other},
                               {2, "余额", FieldKind::Currency},
                               {3, "开户日期", FieldKind::DateTime},
                               {4, "有效", FieldKind::Boolean}});
}

void TestReportPdf::list_pdfHoldsChineseTextMoneyAndHeadingsOnEveryPage()
{
    const QString path = m_dir.filePath("list.pdf");
    const ReportDocument document =
        ReportDocument::list("一号户银行", QDate(2026, 12, 13), accountList(150));
    QCOMPARE(ReportPdf::write(document, path), QString());

    const int pages = pdfPages(path);
    // 150 rows must spill past two pages.
    QVERIFY2(pages > 2, qPrintable(QString::number(pages)));
    // SkipEmptyParts drops the empty piece after the last form feed, leaving exactly one text per
    // page.
    const QStringList texts = pdfText(path).split('\f', Qt::SkipEmptyParts);
    QCOMPARE(texts.size(), pages);
    for (int page = 0; page < pages; ++page) {
        const QString &text = texts.at(page);
        QVERIFY2(text.contains("一号户银行") && text.contains("2026-12-13"), qPrintable(text));
        QVERIFY(text.contains("帐号") && text.contains("户名") && text.contains("开户日期"));
        // Every page carries its own page number and the total page count, not just the first or
        // last page.
        QVERIFY(text.contains(QString("第 %1 页，共 %2 页").arg(page + 1).arg(pages)));
    }
    const QString first = texts.first();
    QVERIFY2(first.contains("一户0") && first.contains("00120000"), qPrintable(first));
    QVERIFY(first.contains("1,234,567.50"));
    QVERIFY(first.contains("2024-05-06 07:08:09"));
    QVERIFY(first.contains("是"));
    QVERIFY(texts.last().contains("一户149") && texts.last().contains("1,234,716.50"));
}

void TestReportPdf::list_turnsLandscapeOnlyWhenColumnsAreWide_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("size");
    // A4 in points. Three columns of the ten-character bank name fit portrait; twelve of them need
    // landscape.
    QTest::newRow("narrow") << 3 << "595 x 842";
    QTest::newRow("wide") << 12 << "842 x 595";
}

void TestReportPdf::list_turnsLandscapeOnlyWhenColumnsAreWide()
{
    QFETCH(int, columns);
    QFETCH(QString, size);
    // Three rows; each new column appends the same value to every row.
    QList<QVariantList> rows(3);
    QList<ReportColumn> shown;
    for (int column = 0; column < columns; ++column) {
        shown.append({column, QString("栏目%1").arg(column), FieldKind::Other});
        for (QVariantList &row : rows)
            row.append(QString("中国工商银行北京分行"));
    }
    const QString path = m_dir.filePath(QString("wide%1.pdf").arg(columns));
    const ReportTable table(sampleModel(rows, columns, this), shown);
    QCOMPARE(ReportPdf::write(ReportDocument::list("银行", QDate(2026, 1, 2), table), path),
             QString());
    QCOMPARE(pageSize(path), size);
}

void TestReportPdf::list_longTextWrapsAndNumbersPrintWhole()
{
    // One name of 283 characters among short ones: it wraps in its own cell, and the account
    // numbers, money and dates beside it print whole.
    const QString longName = QString("长").repeated(283);
    QList<QVariantList> values;
    for (int row = 0; row < 6; ++row)
        values.append({QString("62880155055921038%1").arg(row, 2, 10, QChar('0')),
                       row == 2 ? longName : QString("江志强%1").arg(row), 17239.77 + row,
                       "2017-10-30T12:09:12", QString("备注%1").arg(row)});
    const ReportTable table(sampleModel(values, 5, this), {{0, "账号", FieldKind::Other},
                                                           {1, "户名", FieldKind::Other},
                                                           {2, "余额", FieldKind::Currency},
                                                           {3, "开户日期", FieldKind::DateTime},
                                                           {4, "备注", FieldKind::Other}});
    const QString path = m_dir.filePath("long.pdf");
    QCOMPARE(ReportPdf::write(ReportDocument::list("银行", QDate(2026, 1, 2), table), path),
             QString());
    const QString text = pdfText(path);
    for (int row = 0; row < 6; ++row) {
        QVERIFY2(text.contains(QString("62880155055921038%1").arg(row, 2, 10, QChar('0'))),
                 qPrintable(text));
        QVERIFY(text.contains(QString("17,%1.77").arg(239 + row)));
        QVERIFY(text.contains(QString("备注%1").arg(row)));
    }
    // Each of the six date-times appears exactly once and whole. All 283 characters of the long
    // name appear, wrapped over lines, and nothing is cut off with an ellipsis.
    QCOMPARE(text.count("2017-10-30 12:09:12"), 6);
    QCOMPARE(text.count("长"), 283);
    QVERIFY(!text.contains("…"));
}

void TestReportPdf::list_valuesPastTheFirstRowsWidenTheirColumn()
{
    // "客户1000" is a digit wider than any of the first rows: it widens its column rather than
    // wrapping every row from there on.
    QList<QVariantList> values;
    for (int row = 0; row < 1001; ++row)
        values.append({QString("客户%1").arg(row), 1.0 + row});
    const ReportTable table(sampleModel(values, 2, this),
                            {{0, "户名", FieldKind::Other}, {1, "余额", FieldKind::Currency}});
    const ReportDocument document = ReportDocument::list("银行", QDate(2026, 1, 2), table);
    // The layout measures text against a 1000 x 1400 image, so no printer or file is needed.
    QImage page(1000, 1400, QImage::Format_RGB32);
    const ReportLayout layout(document, &page);
    // Checks the test's premise: row 1000 lies beyond the rows ReportLayout samples when sizing
    // columns.
    QVERIFY(ReportLayout::SampleRows < 1000);
    // Row 1000 still takes a single line, with its name as one unbroken cell line.
    QCOMPARE(layout.rowLines(1000), 1);
    QCOMPARE(layout.cellLines(0, "客户1000"), QStringList{"客户1000"});
}

void TestReportPdf::account_printsFieldsLinesAndTotals()
{
    const ReportTable accounts = accountList(3);
    auto *lines = sampleModel({{"2024-01-02T00:00:00", "存入", 1000.25, 7},
                               {"2024-01-03T00:00:00", "取出", -200.0, 8},
                               {"2024-01-04T00:00:00", "利息", 500.0, 9}},
                              4, this);
    const ReportTable statement(lines, {{0, "日期", FieldKind::DateTime},
                                        {1, "摘要", FieldKind::Other},
                                        {2, "金额", FieldKind::Currency}});
    const QString path = m_dir.filePath("account.pdf");
    QCOMPARE(ReportPdf::write(
                 ReportDocument::account("一号户银行", QDate(2026, 12, 13), accounts, 1, statement),
                 path),
             QString());
    // Three statement lines fit on one page.
    QCOMPARE(pdfPages(path), 1);
    const QString text = pdfText(path);
    // Account index 1 picks accountList's second row: name 一户1, number 00120001 and balance
    // 1234567.5 + 1 = 1,234,568.50. The other accounts must not be printed.
    QVERIFY2(text.contains("户名：一户1") && text.contains("帐号：00120001"), qPrintable(text));
    QVERIFY(text.contains("余额：1,234,568.50"));
    QVERIFY(!text.contains("一户2"));
    QVERIFY(text.contains("存入") && text.contains("-200.00"));
    // The Currency column's total: 1000.25 - 200 + 500 = 1300.25.
    QVERIFY(text.contains("1,300.25"));
    QVERIFY(text.contains("合计：共 3 笔"));
}

void TestReportPdf::account_totalsAddServerMoneyExactly()
{
    // A server hands numeric money over as text; through doubles this total shows ….45.
    auto *lines = sampleModel({{"1234567890123.4549"}, {"0.0001"}, {QVariant()}}, 1, this);
    const ReportTable statement(lines, {{0, "金额", FieldKind::Currency}});
    const ReportDocument document =
        ReportDocument::account("银行", QDate(2026, 1, 2), ReportTable(), -1, statement);
    // 1234567890123.4549 + 0.0001 = 1234567890123.4550, which rounds to .46; the empty line adds
    // nothing. The accounts table here is empty with index -1, so only the statement feeds the
    // totals.
    QCOMPARE(document.columnTotals(), QStringList{"1,234,567,890,123.46"});
}

void TestReportPdf::account_balanceClosesAtTheLastLineByDate_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("label");
    QTest::newRow("余额") << "余额"
                          << "期末余额";
    QTest::newRow("ends in 余额") << "可用余额"
                                  << "期末可用余额";
}

void TestReportPdf::account_balanceClosesAtTheLastLineByDate()
{
    QFETCH(QString, column);
    QFETCH(QString, label);
    // Rows in key order; the latest date is not the last row, and a line without a date counts
    // as the earliest.
    auto *lines = sampleModel({{"2024-01-02T00:00:00", 1000.0, 1000.0},
                               {"2024-03-01T00:00:00", 2799.5, 3799.5},
                               {"2024-02-01T00:00:00", 5000.0, 6000.0},
                               {QVariant(), -1.0, 999.0}},
                              3, this);
    const ReportTable statement(lines, {{0, "日期", FieldKind::DateTime},
                                        {1, "金额", FieldKind::Currency},
                                        {2, column, FieldKind::Currency}});
    const ReportDocument document =
        ReportDocument::account("银行", QDate(2026, 1, 2), ReportTable(), -1, statement);
    // The date column gets no total. 金额 sums 1000 + 2799.5 + 5000 - 1 = 8798.5. The column whose
    // heading ends in 余额 is not summed: it takes the value of the latest-dated line, 2024-03-01's
    // 3799.5, under the heading prefixed with 期末.
    QCOMPARE(document.columnTotals(), QStringList({"", "8,798.50", label + "：3,799.50"}));

    const QString path = m_dir.filePath("balance.pdf");
    QCOMPARE(ReportPdf::write(document, path), QString());
    const QString text = pdfText(path);
    QVERIFY2(text.contains(label + "：3,799.50"), qPrintable(text));
    QVERIFY(!text.contains("11,798.50")); // the running balances summed
}

void TestReportPdf::account_totalsMoveToANewPageWhenTheLastIsFull()
{
    // Enough lines to fill pages to the last row, whatever the page holds: the totals must
    // still be printed, on a page of their own if need be.
    for (int count = 34; count <= 42; ++count) {
        QList<QVariantList> rows;
        for (int row = 0; row < count; ++row)
            rows.append({QString("第%1行").arg(row), 1.0});
        const ReportTable statement(sampleModel(rows, 2, this), {{0, "摘要", FieldKind::Other},
                                                                 {1, "金额", FieldKind::Currency}});
        const QString path = m_dir.filePath(QString("full%1.pdf").arg(count));
        QCOMPARE(ReportPdf::write(ReportDocument::account("银行", QDate(2026, 1, 2), ReportTable(),
                                                          -1, statement),
                                  path),
                 QString());
        const QStringList pages = pdfText(path).split('\f', Qt::SkipEmptyParts);
        // The totals line with the full line count must be on the last page, and the last row,
        // 第(count-1)行, must appear somewhere in the text.
        QVERIFY2(pages.last().contains(QString("合计：共 %1 笔").arg(count)),
                 qPrintable(QString::number(count)));
        QVERIFY(pages.join("").contains(QString("第%1行").arg(count - 1)));
    }
}

void TestReportPdf::painter_stopsWhenProgressSaysSo()
{
    const ReportDocument document =
        ReportDocument::list("银行", QDate(2026, 1, 2), accountList(300));
    // The PDF goes to memory, since only the progress calls matter here.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QList<int> seen;
    // print stops as soon as the callback returns false. It returns true only for page 1 with
    // count above 2, so the call for page 2 stops printing and print returns false.
    const bool done = ReportPainter(document).print(&writer, [&seen](int pages, int count) {
        seen.append(pages);
        return pages < 2 && count > 2;
    });
    QVERIFY(!done);
    QCOMPARE(seen, QList<int>({1, 2}));
}

void TestReportPdf::preview_showsTheSamePagesAsThePdf()
{
    const ReportDocument document =
        ReportDocument::list("银行", QDate(2026, 1, 2), accountList(150));
    const QString path = m_dir.filePath("preview.pdf");
    QCOMPARE(ReportPdf::write(document, path), QString());
    int shown = -1;
    // A progress dialog may come first on a slow machine: wait for the preview itself.
    QTimer poll;
    poll.setInterval(20);
    // ReportPreview::exec blocks in its own modal loop, so a timer polls every 20 ms. Once the
    // preview is visible, the slot reads its page count and rejects the dialog, which lets exec
    // return.
    connect(&poll, &QTimer::timeout, this, [&shown, &poll] {
        auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll.stop();
        shown = dialog->findChild<QPrintPreviewWidget *>()->pageCount();
        dialog->reject();
    });
    poll.start();
    ReportPreview::exec(document, nullptr);
    QCOMPARE(shown, pdfPages(path));
}

void TestReportPdf::emptyList_hasNothingToPrint()
{
    QVERIFY(ReportDocument::list("银行", QDate(), accountList(0)).isEmpty());
    // A table with no shown columns is empty even though its model has a row; a single account row
    // is enough to print.
    QVERIFY(ReportDocument::list("银行", QDate(), ReportTable(sampleModel({{1}}, 1, this), {}))
                .isEmpty());
    QVERIFY(!ReportDocument::list("银行", QDate(), accountList(1)).isEmpty());
}

QTEST_MAIN(TestReportPdf)
#include "tst_reportpdf.moc"
