#include "access/importsummary.h"

#include <QTest>

// The summary's first line says what was imported, and nothing of what was not there.
class TestImportSummary : public QObject
{
    Q_OBJECT

private slots:
    void firstLine_namesOnlyWhatWasThere_data();
    void firstLine_namesOnlyWhatWasThere();
};

void TestImportSummary::firstLine_namesOnlyWhatWasThere_data()
{
    QTest::addColumn<int>("pictures");
    QTest::addColumn<int>("unwrapped");
    QTest::addColumn<QString>("line");
    QTest::newRow("no pictures") << 0 << 0 << "导入完成：1 个表，3 行。";
    QTest::newRow("plain pictures") << 4 << 0 << "导入完成：1 个表，3 行，4 张图片。";
    QTest::newRow("wrapped pictures")
        << 4 << 2 << "导入完成：1 个表，3 行，4 张图片（其中 2 张去掉了 OLE 包装）。";
}

void TestImportSummary::firstLine_namesOnlyWhatWasThere()
{
    QFETCH(int, pictures);
    QFETCH(int, unwrapped);
    QFETCH(QString, line);
    ImportSummary summary;
    summary.tables.append({"myDB.mdb", "帐户_B01", 3});
    summary.pictures = pictures;
    summary.unwrappedPictures = unwrapped;
    QCOMPARE(summary.text().section('\n', 0, 0), line);
}

QTEST_GUILESS_MAIN(TestImportSummary)
#include "tst_importsummary.moc"
