/*
 * Tests GridLayoutFile, which saves a grid's column order, widths and visibility as ini keys and
 * restores them against the grid's current field list. Keys are the grid prefix plus the field
 * name, written in display order. Each value starts with position and width, and its fourth number
 * is 0 for a hidden column. A (Default) key holding save's two extra numbers follows. restore
 * returns order, the field indices in display order, and widths in field order, falling back to
 * the given widths and field places for damaged or missing values.
 */
#include "store/apperror.h"
#include "store/gridlayoutfile.h"
#include "store/inifile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

namespace {
const QString section = QStringLiteral("TDBGridEh");

// Width 64 and visible are the defaults most cases use.
GridColumnLayout column(const QString &field, int width = 64, bool visible = true)
{
    GridColumnLayout layout;
    layout.field = field;
    layout.width = width;
    layout.visible = visible;
    return layout;
}

// True when the list holds each of 0 to n-1 once. It sorts its own copy, so the caller's list is
// untouched.
bool isPermutation(QList<int> order)
{
    std::sort(order.begin(), order.end());
    for (int i = 0; i < order.size(); ++i) {
        if (order.at(i) != i)
            return false;
    }
    return true;
}
} // namespace

class TestGridLayoutFile : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_count = 0;

    // Numbered names B1BasicInfo.ini, B2BasicInfo.ini and so on, so tests sharing the temporary
    // folder never see each other's files.
    QString newPath() { return m_dir.filePath(QStringLiteral("B%1BasicInfo.ini").arg(++m_count)); }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void saveRestore_movedAndWidenedColumnComesBack();
    void save_droppedColumnLosesItsKey();
    void save_awkwardFieldNames();
    void save_unwritable_throws();
    void restore_noFile_keepsColumns();
    void restore_damagedValues_data();
    void restore_damagedValues();
    void sizes_readBackOrNone_data();
    void sizes_readBackOrNone();
    void statementGrid_ownSectionOutlivesAccountGridRewrite();
};

void TestGridLayoutFile::saveRestore_movedAndWidenedColumnComesBack()
{
    const QString path = newPath();
    const QStringList fields{"账号", "户名", "开户 银行", "ID"};
    // The user moved the third column to the front and widened it; ID stays hidden.
    GridLayoutFile::save(path,
                         {column(fields[2], 150), column(fields[0]), column(fields[1], 80),
                          column(fields[3], 64, false)},
                         25, 1);

    const IniFile ini(path);
    // Keys follow display order, not field order, and (Default) comes last, holding 25,1.
    QCOMPARE(ini.keys(section), QStringList({"DBGridEh1.开户 银行", "DBGridEh1.账号",
                                             "DBGridEh1.户名", "DBGridEh1.ID", "(Default)"}));
    QCOMPARE(ini.value(section, "DBGridEh1.开户 银行"), "0,150,0,1,0,7,0,0,1");
    QCOMPARE(ini.value(section, "DBGridEh1.ID"), "3,64,0,0,0,7,0,0,1");
    QCOMPARE(ini.value(section, "(Default)"), "25,1");

    // order lists field indices by display position, {2,0,1,3}. widths stay in field order, so
    // field 1 gets 80 and field 2 gets 150.
    const auto restored = GridLayoutFile::restore(path, fields, {64, 64, 64, 64});
    QCOMPARE(restored.order, QList<int>({2, 0, 1, 3}));
    QCOMPARE(restored.widths, QList<int>({64, 80, 150, 64}));
}

void TestGridLayoutFile::save_droppedColumnLosesItsKey()
{
    const QString path = newPath();
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // An unrelated section, plus a stale key for a column named Old.
    file.write("[Other]\r\nkeep=1\r\n[TDBGridEh]\r\nDBGridEh1.Old=0,64,0,1,0,7,0,0,1\r\n");
    file.close();

    GridLayoutFile::save(path, {column("A"), column("B")}, 25, 1);
    // The second save drops A and Old, so the section holds exactly B, C and (Default), while
    // [Other] is kept.
    GridLayoutFile::save(path, {column("B"), column("C")}, 25, 1);

    const IniFile ini(path);
    QCOMPARE(ini.keys(section), QStringList({"DBGridEh1.B", "DBGridEh1.C", "(Default)"}));
    QCOMPARE(ini.value("Other", "keep"), "1");
}

void TestGridLayoutFile::save_awkwardFieldNames()
{
    // A name with '=' cannot be a key: it is left out and keeps its field-order place.
    const QString path = newPath();
    const QStringList fields{"[x]", ";c", " d ", "a=b"};
    GridLayoutFile::save(path,
                         {column(fields[2], 40), column(fields[1], 50), column(fields[0], 60),
                          column(fields[3], 70)},
                         25, 1);

    const IniFile ini(path);
    // The trailing blank of " d " is lost in its key, while brackets and ';' stay.
    QCOMPARE(ini.keys(section),
             QStringList({"DBGridEh1. d", "DBGridEh1.;c", "DBGridEh1.[x]", "(Default)"}));
    const auto restored = GridLayoutFile::restore(path, fields, {64, 64, 64, 64});
    // " d " is still found under its trimmed key. a=b has no key, so it keeps field place 3 and
    // width 64. The display order traced is d, ;c, [x], a=b, giving {2,1,0,3}.
    QCOMPARE(restored.order, QList<int>({2, 1, 0, 3}));
    QCOMPARE(restored.widths, QList<int>({60, 50, 40, 64}));
}

void TestGridLayoutFile::save_unwritable_throws()
{
    const QString path = m_dir.filePath(QStringLiteral("no/such/folder/B01BasicInfo.ini"));
    // Folders that do not exist make save throw AppError.
    QVERIFY_THROWS_EXCEPTION(AppError, GridLayoutFile::save(path, {column("A")}, 25, 1));
}

void TestGridLayoutFile::restore_noFile_keepsColumns()
{
    // With no file, the field order and the given widths come back as they are.
    const auto restored = GridLayoutFile::restore(newPath(), {"A", "B"}, {30, 40});
    QCOMPARE(restored.order, QList<int>({0, 1}));
    QCOMPARE(restored.widths, QList<int>({30, 40}));
}

void TestGridLayoutFile::restore_damagedValues_data()
{
    // Values for the columns A, B, C, whose widths start at 64; "-" leaves the key out.
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<QList<int>>("widths");

    QTest::newRow("position only")
        << QStringList{"2", "0", "1"} << QList<int>{1, 2, 0} << QList<int>{64, 64, 64};
    // A position that is not a number is ignored, but the valid width 100 is still used.
    QTest::newRow("non-number position")
        << QStringList{"x,100", "-", "-"} << QList<int>{0, 1, 2} << QList<int>{100, 64, 64};
    // A bad width keeps 64 while the position still counts: A at 1 and B at 0 give {1,0,2}.
    QTest::newRow("non-number width")
        << QStringList{"1,wide", "0,7x", "-"} << QList<int>{1, 0, 2} << QList<int>{64, 64, 64};
    // Blanks separate numbers as commas do, and empty parts are skipped: "2,,,30" gives position 2
    // and width 30.
    QTest::newRow("blanks as separators") << QStringList{"1 120 0 1", " 0 , 90", "2,,,30"}
                                          << QList<int>{1, 0, 2} << QList<int>{120, 90, 30};
    QTest::newRow("empty value") << QStringList{"", "0,10", "-"} << QList<int>{0, 1, 2}
                                 << QList<int>{64, 10, 64};
    // Surrounding double quotes are removed before the value is parsed.
    QTest::newRow("quoted value") << QStringList{"\"2,80\"", "-", "-"} << QList<int>{1, 2, 0}
                                  << QList<int>{80, 64, 64};
    QTest::newRow("negative width")
        << QStringList{"0,-5", "-", "-"} << QList<int>{0, 1, 2} << QList<int>{64, 64, 64};
    // A and B both claim position 1. A, earlier in field order, keeps it, C takes 0 and B is left
    // with the free place 2.
    QTest::newRow("duplicate positions")
        << QStringList{"1", "1", "0"} << QList<int>{2, 0, 1} << QList<int>{64, 64, 64};
    QTest::newRow("all on one position")
        << QStringList{"0", "0", "0"} << QList<int>{0, 1, 2} << QList<int>{64, 64, 64};
    // 5 is past the three columns and -1 is negative, so only C's 1 holds. A and B fill the free
    // places 0 and 2 in field order, giving {0,2,1}.
    QTest::newRow("gap, negative, out of range")
        << QStringList{"5", "-1", "1"} << QList<int>{0, 2, 1} << QList<int>{64, 64, 64};
    QTest::newRow("new column takes its field place")
        << QStringList{"1", "0", "-"} << QList<int>{1, 0, 2} << QList<int>{64, 64, 64};
    // C has no key and fills the one free place, 1, between B at 0 and A at 2.
    QTest::newRow("new column pushed by a move")
        << QStringList{"2", "0", "-"} << QList<int>{1, 2, 0} << QList<int>{64, 64, 64};
}

void TestGridLayoutFile::restore_damagedValues()
{
    QFETCH(QStringList, values);
    QFETCH(QList<int>, order);
    QFETCH(QList<int>, widths);

    const QStringList fields{"A", "B", "C"};
    const QString path = newPath();
    IniFile ini(path);
    for (int i = 0; i < fields.size(); ++i) {
        if (values.at(i) != "-")
            ini.setValue(section, "DBGridEh1." + fields.at(i), values.at(i));
    }
    ini.setValue("Other", "x", "1"); // the file exists even when no column has a key
    ini.save();

    const auto restored = GridLayoutFile::restore(path, fields, {64, 64, 64});
    // Whatever the damage, order must be a permutation of 0 to 2.
    QVERIFY(isPermutation(restored.order));
    QCOMPARE(restored.order, order);
    QCOMPARE(restored.widths, widths);
}

void TestGridLayoutFile::sizes_readBackOrNone_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QList<int>>("sizes");
    QTest::newRow("two") << "300,150" << QList<int>{300, 150};
    QTest::newRow("blanks") << " 300 , 0 " << QList<int>{300, 0};
    // Any negative or non-numeric part makes the whole value unusable: an empty list, never a
    // partial one.
    QTest::newRow("negative") << "300,-2" << QList<int>{};
    QTest::newRow("text") << "300,abc" << QList<int>{};
    QTest::newRow("empty") << "" << QList<int>{};
}

void TestGridLayoutFile::sizes_readBackOrNone()
{
    QFETCH(QString, value);
    QFETCH(QList<int>, sizes);
    const QString path = m_dir.filePath("sizes.ini");
    IniFile ini(path);
    ini.setValue("Window", "StatementSplitter", value);
    ini.save();
    QCOMPARE(GridLayoutFile::sizes(path, "StatementSplitter"), sizes);
    // A round trip through saveSizes runs only when the first value was readable, and the new
    // sizes overwrite the key.
    if (!sizes.isEmpty()) {
        GridLayoutFile::saveSizes(path, "StatementSplitter", {310, 140});
        QCOMPARE(GridLayoutFile::sizes(path, "StatementSplitter"), QList<int>({310, 140}));
    }
}

// Two grids share one file: the statement grid in [StatementGrid] with DBGridEh2 keys, and the
// account grid in TDBGridEh.
void TestGridLayoutFile::statementGrid_ownSectionOutlivesAccountGridRewrite()
{
    const QString path = m_dir.filePath("both.ini");
    GridLayoutFile::save(path, {column("摘要", 90), column("金额", 70)}, 25, 0,
                         GridLayoutFile::statementGrid());
    GridLayoutFile::save(path, {column("户名", 120)}, 25, 0);
    {
        IniFile ini(path);
        QCOMPARE(ini.value("StatementGrid", "DBGridEh2.金额"),
                 QStringLiteral("1,70,0,1,0,7,0,0,1"));
        ini.eraseSection(section); // as the Windows program does before it writes its grid
        ini.save();
    }
    // The account grid is rewritten after its section is erased, and the statement grid must still
    // restore widths 90 and 70.
    GridLayoutFile::save(path, {column("户名", 100)}, 25, 0);
    const auto restored =
        GridLayoutFile::restore(path, {"金额", "摘要"}, {64, 64}, GridLayoutFile::statementGrid());
    // The fields are passed in the reverse of their saved display order, so order is {1,0}, and
    // widths in field order are {70,90}.
    QCOMPARE(restored.order, QList<int>({1, 0}));
    QCOMPARE(restored.widths, QList<int>({70, 90}));
    // Neither grid reads the other's keys.
    QCOMPARE(GridLayoutFile::restore(path, {"摘要"}, {64}).widths, QList<int>({64}));
}

QTEST_GUILESS_MAIN(TestGridLayoutFile)
#include "tst_gridlayoutfile.moc"
