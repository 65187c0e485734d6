/*
 * Exports one fixed seven-column table to CSV and to an xlsx workbook, then checks the results.
 * The CSV test compares the whole file byte for byte. The xlsx tests run the ReadBack Python
 * script through readXlsx and inspect the JSON it prints: each cell's text, type and number
 * format, plus the frozen cell and the column widths. table() builds a fresh model for each call.
 * The data-driven cell checks share one parsed workbook, cached in m_sheet. Other tests cover the
 * frozen heading, column widths, the row limit and file modes under a set umask.
 */
#include "reports/csvexport.h"
#include "reports/sheetcolumnwidths.h"
#include "reports/xlsxexport.h"
#include "sampletable.h"

#include <QAbstractTableModel>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {
// Rows a sheet cannot hold, without holding them.
class EndlessModel : public QAbstractTableModel
{
public:
    // Reports XlsxExport::MaxRows rows, while data() returns the same value for any index, so the
    // exporter meets that many rows without any of them being stored.
    int rowCount(const QModelIndex & = {}) const override { return XlsxExport::MaxRows; }
    int columnCount(const QModelIndex & = {}) const override { return 1; }
    QVariant data(const QModelIndex &, int) const override { return 1.0; }
};

// Each cell of the first sheet as [value as text, value type, number format], and the frozen
// cell, read back by a spreadsheet library.
const char *const ReadBack = R"(
import json, sys, openpyxl
sheet = openpyxl.load_workbook(sys.argv[1]).active
rows = [[[None if c.value is None else str(c.value), type(c.value).__name__, c.number_format,
          c.data_type] for c in row] for row in sheet.iter_rows()]
widths = {k: d.width for k, d in sheet.column_dimensions.items()}
print(json.dumps({"frozen": sheet.freeze_panes, "rows": rows, "widths": widths}))
)";
} // namespace

// Every file is written into m_dir. m_sheet caches the parsed workbook so the many rows of
// xlsx_cellsHaveTheirTypes write and read it only once.
class TestExport : public QObject
{
    Q_OBJECT

private slots:
    void csv_writesStoredValuesQuotedAndGuarded();
    void xlsx_cellsHaveTheirTypes_data();
    void xlsx_cellsHaveTheirTypes();
    void xlsx_headingRowIsFrozen();
    void xlsx_refusesMoreRowsThanASheetHolds();
    void xlsx_columnsAsWideAsTheirValues();
    void files_followTheUmask();

private:
    // Each call makes a new model parented to this object, so it lives as long as the test object.
    // Its rows cover leading zeros, quotes and commas, a CR-LF, a date-time before 1900, an
    // unparsable date, empty cells, and text starting with =, -, @ or +.
    ReportTable table();
    // Runs ReadBack on the file and returns its JSON output. A failing, missing or stalled
    // interpreter ends the whole test run through qFatal.
    QJsonObject readXlsx(const QString &path);

    // Scratch folder shared by all tests; each test writes under its own file name.
    QTemporaryDir m_dir;
    // Stays empty until the first xlsx_cellsHaveTheirTypes row writes and reads list.xlsx; later
    // rows reuse it.
    QJsonObject m_sheet;
};

ReportTable TestExport::table()
{
    // QVariant() cells stay invalid, and both exports write them as empty cells.
    auto *model = sampleModel(
        {
            {"001234", 1234.5, "2024-05-06T07:08:09", "2024-05-06", 1, "=1+1", 42},
            {"他说\"好\",走", 0.1, "1899-12-31T10:00:00", "1900-02-28", 0, "-5", QVariant()},
            {"a\r\nb", 1e15, "1900-03-01T00:00:00", "bad", QVariant(), "@SUM(A1)", 2.5},
            {"+86 10", -7.25, QVariant(), QVariant(), 1, "平常", QVariant()},
        },
        7, this);
    // Column 5's heading starts with '=' so headings are checked for the same guarding as values.
    // Column 6 is Other but holds numbers.
    return ReportTable(model, {{0, "帐号", FieldKind::Other},
                               {1, "余额", FieldKind::Currency},
                               {2, "开户时间", FieldKind::DateTime},
                               {3, "生日", FieldKind::Date},
                               {4, "有效", FieldKind::Boolean},
                               {5, "=备注", FieldKind::Other},
                               {6, "数量", FieldKind::Other}});
}

void TestExport::csv_writesStoredValuesQuotedAndGuarded()
{
    const QString path = m_dir.filePath("list.csv");
    // An empty string means success; otherwise write returns its error text.
    QCOMPARE(CsvExport::write(table(), path), QString());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file starts with a UTF-8 byte-order mark and ends each record with CR-LF. Fields holding
    // a quote, comma or line break are quoted, with inner quotes doubled. Text starting with =, -,
    // @ or + gets a leading apostrophe. 1e15 prints as plain digits, booleans stay 0/1, and
    // date-times and the bad date stay exactly as stored.
    const QByteArray expected =
        "\xEF\xBB\xBF帐号,余额,开户时间,生日,有效,'=备注,数量\r\n"
        "001234,1234.5,2024-05-06T07:08:09,2024-05-06,1,'=1+1,42\r\n"
        "\"他说\"\"好\"\",走\",0.1,1899-12-31T10:00:00,1900-02-28,0,'-5,\r\n"
        "\"a\r\nb\",1000000000000000,1900-03-01T00:00:00,bad,,'@SUM(A1),2.5\r\n"
        "'+86 10,-7.25,,,1,平常,\r\n";
    QCOMPARE(file.readAll(), expected);
}

QJsonObject TestExport::readXlsx(const QString &path)
{
    // The Debian package serves the system's interpreter, not one a user put first on PATH.
    const QString interpreter =
        QFile::exists("/usr/bin/python3") ? QString("/usr/bin/python3") : QString("python3");
    QProcess python;
    python.start(interpreter, {"-c", ReadBack, path});
    // Waits up to sixty seconds; a timeout or a non-zero exit aborts with the script's error
    // output.
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        qFatal("openpyxl failed: %s", python.readAllStandardError().constData());
    // Unparsable output gives an empty object, so every later lookup yields empty values and the
    // comparisons fail.
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

void TestExport::xlsx_cellsHaveTheirTypes_data()
{
    // Row and column index the read-back sheet, so row 0 is the heading and model row n is sheet
    // row n+1.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("format");

    QTest::newRow("title") << 0 << 0 << "帐号"
                           << "str"
                           << "General";
    QTest::newRow("title that looks like a formula") << 0 << 5 << "=备注"
                                                     << "str"
                                                     << "General";
    QTest::newRow("digits of a text column") << 1 << 0 << "001234"
                                             << "str"
                                             << "General";
    QTest::newRow("money") << 1 << 1 << "1234.5"
                           << "float"
                           << "#,##0.00";
    QTest::newRow("negative money") << 4 << 1 << "-7.25"
                                    << "float"
                                    << "#,##0.00";
    QTest::newRow("date-time") << 1 << 2 << "2024-05-06 07:08:09"
                               << "datetime"
                               << "yyyy-mm-dd hh:mm:ss";
    // By these rows, a sheet's day count is right only from 1900-03-01 on. Earlier dates, such as
    // 1900-02-28 or anything before 1900, must stay text rather than become wrong dates.
    QTest::newRow("first day a sheet counts right") << 3 << 2 << "1900-03-01 00:00:00"
                                                    << "datetime"
                                                    << "yyyy-mm-dd hh:mm:ss";
    QTest::newRow("date-time before 1900") << 2 << 2 << "1899-12-31 10:00:00"
                                           << "str"
                                           << "General";
    QTest::newRow("date") << 1 << 3 << "2024-05-06 00:00:00"
                          << "datetime"
                          << "yyyy-mm-dd";
    QTest::newRow("date a sheet counts wrong") << 2 << 3 << "1900-02-28"
                                               << "str"
                                               << "General";
    QTest::newRow("not a date") << 3 << 3 << "bad"
                                << "str"
                                << "General";
    // A Boolean column turns 1 and 0 into real booleans, and an invalid value leaves the cell
    // empty.
    QTest::newRow("yes") << 1 << 4 << "True"
                         << "bool"
                         << "General";
    QTest::newRow("no") << 2 << 4 << "False"
                        << "bool"
                        << "General";
    QTest::newRow("empty") << 3 << 4 << QString() << "NoneType"
                           << "General";
    // Text starting with =, @ or - stays a plain string with no apostrophe added, unlike in the
    // CSV.
    QTest::newRow("formula") << 1 << 5 << "=1+1"
                             << "str"
                             << "General";
    QTest::newRow("@ formula") << 3 << 5 << "@SUM(A1)"
                               << "str"
                               << "General";
    QTest::newRow("leading minus") << 2 << 5 << "-5"
                                   << "str"
                                   << "General";
    // An Other column still writes a number as a number: the stored int 42 reads back as int.
    QTest::newRow("number in a text column") << 1 << 6 << "42"
                                             << "int"
                                             << "General";
    QTest::newRow("quotes and comma") << 2 << 0 << "他说\"好\",走"
                                      << "str"
                                      << "General";
}

void TestExport::xlsx_cellsHaveTheirTypes()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, value);
    QFETCH(QString, type);
    QFETCH(QString, format);
    // The first data row to run writes and parses the workbook, and all later rows share it. If
    // that write fails, QCOMPARE returns before m_sheet is set, so the next row tries again.
    if (m_sheet.isEmpty()) {
        const QString path = m_dir.filePath("list.xlsx");
        QCOMPARE(XlsxExport::write(table(), path), QString());
        m_sheet = readXlsx(path);
    }
    // A missing row or column gives empty arrays, so an index out of range fails the comparisons
    // instead of crashing.
    const QJsonArray cell = m_sheet["rows"].toArray().at(row).toArray().at(column).toArray();
    QCOMPARE(cell.at(0).toString(), value);
    QCOMPARE(cell.at(1).toString(), type);
    QCOMPARE(cell.at(2).toString(), format);
    if (type == "str")
        QCOMPARE(cell.at(3).toString(), QString("s")); // a text cell, never a formula
}

void TestExport::xlsx_headingRowIsFrozen()
{
    const QString path = m_dir.filePath("frozen.xlsx");
    QCOMPARE(XlsxExport::write(table(), path), QString());
    const QJsonObject sheet = readXlsx(path);
    // A freeze at A2 keeps row 1, the heading, fixed while the sheet scrolls.
    QCOMPARE(sheet["frozen"].toString(), QString("A2"));
    // One heading row plus the four data rows of table().
    QCOMPARE(sheet["rows"].toArray().size(), 5);
}

void TestExport::xlsx_columnsAsWideAsTheirValues()
{
    // Characters a spreadsheet counts: a Chinese character is two.
    auto *model = sampleModel({{"6288015505592103840", "2017-10-30T12:09:12", 1234567.05, "江志强",
                                QString("长").repeated(100)},
                               {"1", QVariant(), 1.0, "王五", "短"}},
                              5, this);
    // Column D's nine-character title counts as 18 and is its widest value, so D lands between 18
    // and 25. Column E's 100 characters count as 200, which is past the cap.
    const ReportTable table(model, {{0, "账号", FieldKind::Other},
                                    {1, "开户时间", FieldKind::DateTime},
                                    {2, "余额", FieldKind::Currency},
                                    {3, "一个很长的户名标题", FieldKind::Other},
                                    {4, "备注", FieldKind::Other}});
    const QString path = m_dir.filePath("widths.xlsx");
    QCOMPARE(XlsxExport::write(table, path), QString());
    const QJsonObject widths = readXlsx(path)["widths"].toObject();
    const auto width = [&widths](const char *column) { return widths[column].toDouble(); };
    QVERIFY2(width("A") >= 19, qPrintable(QString::number(width("A")))); // 19 digits
    QVERIFY(width("B") >= 19);                                           // yyyy-mm-dd hh:mm:ss
    QVERIFY(width("C") >= 12);                                           // 1,234,567.05
    QVERIFY(width("D") >= 18);                                           // the title
    QVERIFY(width("D") < 25);
    // Capped; the library adds its fraction of padding.
    QVERIFY(width("E") >= SheetColumnWidths::Cap && width("E") < SheetColumnWidths::Cap + 1);
}

void TestExport::files_followTheUmask()
{
    // Written under a private name first, an exported file still gets the user's usual mode.
    const mode_t before = ::umask(027);
    // A umask of 027 strips group write and every right for others, so a file created with mode
    // 0666 ends up 0640.
    for (const QString &name : {QString("mode.xlsx"), QString("mode.csv")}) {
        const QString path = m_dir.filePath(name);
        const QString error = name.endsWith("xlsx") ? XlsxExport::write(table(), path)
                                                    : CsvExport::write(table(), path);
        QCOMPARE(error, QString());
        struct stat info = {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        // Masks off the file-type bits so only the permission bits are compared.
        QCOMPARE(int(info.st_mode & 0777), 0640);
    }
    ::umask(before);
}

void TestExport::xlsx_refusesMoreRowsThanASheetHolds()
{
    const QString path = m_dir.filePath("huge.xlsx");
    EndlessModel model;
    const QString error = XlsxExport::write(ReportTable(&model, {{0, "金额"}}), path);
    // A sheet holds 1048576 rows. The error must name 1048575, the data rows left after the
    // heading row.
    QVERIFY(error.contains("1048575"));
    QVERIFY(!QFile::exists(path));
    // After the refusal, neither the target file nor any hidden temporary file from the writer may
    // remain in the folder.
    QCOMPARE(QDir(m_dir.path()).entryList({".velmora-*"}, QDir::Hidden | QDir::Files),
             QStringList());
}

QTEST_MAIN(TestExport)
#include "tst_export.moc"
