/*
 * Tests AccountTableModel, a Qt item model over one table. It reads row keys first, in steps, and
 * fetches rows a page at a time while keeping a bounded number of pages. It holds one row's edits
 * until they are posted and checks on posting whether the stored row changed meanwhile. It also
 * sorts, searches, filters and follows single keys. Each test starts from a fresh database and a
 * model opened on the 450-row account list. Results are checked against direct TestDb queries,
 * with some expectations differing on a server. Signal spies check that reloads, key changes and
 * filter changes emit row inserts and removals rather than a reset.
 */
#include "fixture.h"
#include "store/accounttablemodel.h"
#include "store/apperror.h"
#include "store/connection.h"
#include "store/decimaltext.h"
#include "testdb.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTest>

namespace {
// 450 rows: three pages, the last one short.
const char Schema[] =
    "CREATE TABLE \"帐户_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "\"户名\" TEXT, \" id\" TEXT, \"a\"\"b\" TEXT, \"余额\" CURRENCY CHECK (\"余额\" >= 0), "
    "\"开户日期\" DATETIME, \"已销户\" BOOLEAN, \"备注\" TEXT);\n"
    "INSERT INTO \"帐户_B01\" (indexID, \"户名\", \"余额\") WITH RECURSIVE n(x) AS (SELECT 1 "
    "UNION ALL SELECT x + 1 FROM n WHERE x < 450) SELECT x, 'name' || x, x * 1.5 FROM n;\n"
    // Statement lines of accounts 0, 1 and 2, 150 each, interleaved.
    "CREATE TABLE \"帐户明细_B01\" (ID INTEGER PRIMARY KEY, indexID INTEGER, 摘要 TEXT);\n"
    "CREATE INDEX ix_lines ON \"帐户明细_B01\" (indexID);\n"
    "INSERT INTO \"帐户明细_B01\" WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n "
    "WHERE x < 450) SELECT x, x % 3, 'line' || x FROM n;\n"
    // No key column: the rowid on SQLite, velmora_key on a server.
    "CREATE TABLE \"帐户_B03\" (indexID INTEGER, \"户名\" TEXT);\n"
    "INSERT INTO \"帐户_B03\" VALUES (3, 'c'), (1, 'a'), (2, 'b');\n";
// The 450-row account table that init opens.
const QString List = QStringLiteral("帐户_B01");
// The statement-line table, with 150 lines for each of accounts 0, 1 and 2 by indexID = x % 3.
const QString Lines = QStringLiteral("帐户明细_B01");

} // namespace

class AccountTableModelTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Fixture> m_fixture;
    std::unique_ptr<AccountTableModel> m_model;

    // Looks a field up through fieldIndex, which the open test shows matches a name regardless of
    // case.
    int column(const QString &name) { return m_model->fieldIndex(name); }
    QModelIndex cell(int row, const QString &name) { return m_model->index(row, column(name)); }

private slots:
    void init();
    void cleanup();

    void open_fieldsKindsAndRowsAcrossPages();
    void open_failureLeavesModelClosed_data();
    void open_failureLeavesModelClosed();
    void rows_inStorageOrderNotIndexOrder();
    void keylessTable_rowsEditedByTheirKey();
    void cache_staysBoundedWhileWalkingAllRows();
    void edit_staysPendingUntilPosted();
    void edit_anotherRowPostsTheFirst();
    void edit_storedByKind_data();
    void edit_storedByKind();
    void post_refusedKeepsTheChange();
    void post_changedElsewhereListsStoredValuesThenWritesKnowingly();
    void post_otherFieldsChangedElsewhereMerge();
    void post_picturesCompareByContent();
    void post_deletedElsewhereKeepsTheEdit();
    void post_rowOfEveryKindReadAsStoredIsWritten();
    void sort_byColumnFollowsRecordsAndGoesBack();
    void reload_keepsColumnsAndPositions();
    void find_wrapsAndIgnoresCase();
    void find_textsAndNumbers_data();
    void find_textsAndNumbers();
    void keys_restComeInStepsFromTheEventLoop();
    void keys_completedWhenTheWholeListCounts();
    void insertAndRemoveKeys_touchOnlyTheirRows();
    void insertAndRemoveKeys_keptPagesFollow_data();
    void insertAndRemoveKeys_keptPagesFollow();
    void filter_onlyTheValuesRowsInStepsAndSorted();
    void filter_changePostsPendingAndFailureKeepsRows();
};

// Runs before each test and data row, so every test sees the schema's rows. The fixture comes
// first because the model is built on its connection.
void AccountTableModelTest::init()
{
    m_fixture = std::make_unique<Fixture>();
    m_fixture->writeAccounts(Schema);
    m_fixture->connect();
    m_model = std::make_unique<AccountTableModel>(Connection::accountsName());
    m_model->open(List);
}

// Releases the model before the fixture that holds its database.
void AccountTableModelTest::cleanup()
{
    m_model.reset();
    m_fixture.reset();
}

// The names keep their leading space and quote. Kinds follow the declared types. Rows 0, PageSize
// - 1, PageSize and 449 straddle the page boundaries, and keyAt and rowOfKey agree (row 0 is key
// 1).
void AccountTableModelTest::open_fieldsKindsAndRowsAcrossPages()
{
    QCOMPARE(m_model->fieldNames(), QStringList({"ID", "indexID", "户名", " id", "a\"b", "余额",
                                                 "开户日期", "已销户", "备注"}));
    QCOMPARE(m_model->fieldKind(column("余额")), FieldKind::Currency);
    QCOMPARE(m_model->fieldKind(column("开户日期")), FieldKind::DateTime);
    QCOMPARE(m_model->fieldKind(column("已销户")), FieldKind::Boolean);
    QCOMPARE(m_model->fieldIndex("INDEXID"), 1);
    QCOMPARE(m_model->recordCount(), 450);
    QCOMPARE(m_model->rowCount(), 450);
    for (int row : {0, AccountTableModel::PageSize - 1, AccountTableModel::PageSize, 449}) {
        QCOMPARE(m_model->text(row, "户名"), QStringLiteral("name%1").arg(row + 1));
        QCOMPARE(m_model->keyAt(row), qint64(row + 1));
        QCOMPARE(m_model->rowOfKey(row + 1), row);
    }
    // Row 3 is ID 4, so its money is 4 × 1.5 = 6.0.
    QCOMPARE(m_model->value(3, column("余额")).toDouble(), 6.0);
    // A server's money is exact text, never a double.
    QCOMPARE(m_model->data(cell(3, "余额"), Qt::EditRole).typeId(),
             int(Fixture::onServer() ? QMetaType::QString : QMetaType::Double));
    QCOMPARE(m_model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("户名"));
    // Vertical headers count from 1, so row 9 shows 10.
    QCOMPARE(m_model->headerData(9, Qt::Vertical).toInt(), 10); // record numbers
}

void AccountTableModelTest::open_failureLeavesModelClosed_data()
{
    QTest::addColumn<QString>("table");
    // The quoted name must be taken as one table name that does not exist, so the open fails
    // instead of running the text after the quote.
    QTest::newRow("no such table") << "帐户_B99";
    // The name stays one name: a quote in it cannot reach the statement text.
    QTest::newRow("quote in the name") << "帐户_B01\" WHERE \"1";
}

void AccountTableModelTest::open_failureLeavesModelClosed()
{
    QFETCH(QString, table);
    // A model that failed to open must show no rows and no columns.
    AccountTableModel model(Connection::accountsName());
    QVERIFY_THROWS_EXCEPTION(AppError, model.open(table));
    QVERIFY(!model.isOpen());
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 0);
}

// The keyless table is read in the order its rows were inserted (3, 1, 2), not in the order of the
// index on indexID.
void AccountTableModelTest::rows_inStorageOrderNotIndexOrder()
{
    if (Fixture::onServer())
        QSKIP("SQLite's storage order; on a server the key is the table's primary key");
    // A bare key read may walk this index and come back in indexID order.
    TestDb::exec("CREATE TABLE \"帐户_B02\" (indexID INTEGER, name TEXT)");
    TestDb::exec("CREATE INDEX ix ON \"帐户_B02\" (indexID)");
    TestDb::exec("INSERT INTO \"帐户_B02\" VALUES (3, 'first'), (1, 'second'), (2, 'third')");
    AccountTableModel model(Connection::accountsName());
    model.open("帐户_B02");
    QCOMPARE(model.text(0, "name"), QStringLiteral("first"));
    QCOMPARE(model.text(1, "name"), QStringLiteral("second"));
    QCOMPARE(model.text(2, "name"), QStringLiteral("third"));
}

// With 5000 rows, reading every cell loads every page, yet the cache must never hold more than
// CachedPages. Rows 4999 and 0 must still read correctly after their pages may have been dropped.
void AccountTableModelTest::cache_staysBoundedWhileWalkingAllRows()
{
    TestDb::exec("INSERT INTO \"帐户_B01\" (indexID, \"户名\") WITH RECURSIVE n(x) AS (SELECT 451 "
                 "UNION ALL SELECT x + 1 FROM n WHERE x < 5000) SELECT x, 'name' || x FROM n");
    m_model->reload();
    QCOMPARE(m_model->recordCount(), 5000);
    for (int row = 0; row < 5000; ++row)
        m_model->data(cell(row, "户名"));
    QVERIFY(m_model->cachedPageCount() <= AccountTableModel::CachedPages);
    QCOMPARE(m_model->text(4999, "户名"), QStringLiteral("name5000"));
    QCOMPARE(m_model->text(0, "户名"), QStringLiteral("name1"));
}

// Row 4 is ID 5. The three edits are shown by the model but stay out of the table until post
// writes all three fields in one row.
void AccountTableModelTest::edit_staysPendingUntilPosted()
{
    // Awkward names must survive as identifiers in the UPDATE.
    QVERIFY(m_model->setData(cell(4, "户名"), "新名"));
    QVERIFY(m_model->setData(cell(4, " id"), "blank"));
    QVERIFY(m_model->setData(cell(4, "a\"b"), "quote"));
    QCOMPARE(m_model->pendingRow(), 4);
    QCOMPARE(m_model->text(4, "户名"), QStringLiteral("新名"));
    QCOMPARE(TestDb::stored("SELECT 户名 FROM \"帐户_B01\" WHERE ID=5").toString(),
             QStringLiteral("name5"));

    m_model->post();
    QVERIFY(!m_model->hasPending());
    QCOMPARE(TestDb::stored("SELECT 户名 || '|' || \" id\" || '|' || \"a\"\"b\" FROM \"帐户_B01\" "
                            "WHERE ID=5")
                 .toString(),
             QStringLiteral("新名|blank|quote"));
    QCOMPARE(m_model->text(4, "户名"), QStringLiteral("新名"));

    // cancel throws away the unposted edit, and the model shows the posted value again.
    QVERIFY(m_model->setData(cell(4, "户名"), "dropped"));
    m_model->cancel();
    QCOMPARE(m_model->text(4, "户名"), QStringLiteral("新名"));
    m_model->post(); // nothing pending: nothing written
    QCOMPARE(TestDb::stored("SELECT 户名 FROM \"帐户_B01\" WHERE ID=5").toString(),
             QStringLiteral("新名"));

    // Setting a value to what it already is starts no edit.
    QVERIFY(m_model->setData(cell(4, "户名"), "新名"));
    QVERIFY(!m_model->hasPending());
}

// Editing row 300 while row 1 is pending posts row 1 first; row 300's edit then becomes the
// pending one.
void AccountTableModelTest::edit_anotherRowPostsTheFirst()
{
    QVERIFY(m_model->setData(cell(1, "户名"), "one"));
    QVERIFY(m_model->setData(cell(300, "户名"), "three hundred"));
    QCOMPARE(m_model->pendingRow(), 300);
    QCOMPARE(TestDb::stored("SELECT 户名 FROM \"帐户_B01\" WHERE ID=2").toString(),
             QStringLiteral("one"));
    QCOMPARE(TestDb::stored("SELECT 户名 FROM \"帐户_B01\" WHERE ID=301").toString(),
             QStringLiteral("name301"));
}

// B03 has no key column, so rows are addressed by the rowid or by the server's own key. Row 1
// holds indexID 1 in storage order, so only that row is changed.
void AccountTableModelTest::keylessTable_rowsEditedByTheirKey()
{
    AccountTableModel model(Connection::accountsName());
    model.open("帐户_B03");
    QCOMPARE(model.recordCount(), 3);
    QCOMPARE(model.text(1, "户名"), QStringLiteral("a"));
    QVERIFY(model.setData(model.index(1, model.fieldIndex("户名")), "甲"));
    model.post();
    QCOMPARE(TestDb::rows("SELECT indexID, 户名 FROM \"帐户_B03\" ORDER BY indexID"),
             (QStringList{"1|甲", "2|b", "3|c"}));
    // The search starts from the top and ignores case, so "B" matches 'b' in row 2.
    QCOMPARE(model.find("B", {model.fieldIndex("户名")}, -1), 2);
}

// storedType is SQLite's typeof after the post, storedValue is the value read back, and serverText
// is the column cast to text on a server. "abc" and "soon" are refused by setData. Money such as
// 1234.5 is written as 1234.5000 on a server, and a date-time is stored with a T on SQLite and a
// space on a server.
void AccountTableModelTest::edit_storedByKind_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("storedType");
    QTest::addColumn<QVariant>("storedValue");
    QTest::addColumn<QString>("serverText"); // as the server writes it; empty for NULL
    QTest::newRow("money as text")
        << "余额" << QVariant("1234.5") << true << "real" << QVariant(1234.5) << "1234.5000";
    QTest::newRow("money as number")
        << "余额" << QVariant(7.25) << true << "real" << QVariant(7.25) << "7.2500";
    // A double holds 15 digits; the server's numeric(19,4) holds these exactly.
    QTest::newRow("money beyond a double")
        << "余额" << QVariant("12345678901234.5678") << true << "real"
        << QVariant(12345678901234.5678) << "12345678901234.5678";
    QTest::newRow("money, empty is NULL")
        << "余额" << QVariant("") << true << "null" << QVariant() << "";
    QTest::newRow("money, not a number")
        << "余额" << QVariant("abc") << false << "" << QVariant() << "";
    QTest::newRow("date-time as ISO text")
        << "开户日期" << QVariant(QDateTime(QDate(2024, 2, 29), QTime(8, 5, 9))) << true << "text"
        << QVariant("2024-02-29T08:05:09") << "2024-02-29 08:05:09";
    QTest::newRow("date-time, not a date")
        << "开户日期" << QVariant("soon") << false << "" << QVariant() << "";
    QTest::newRow("yes/no from bool")
        << "已销户" << QVariant(true) << true << "integer" << QVariant(1) << "true";
    QTest::newRow("yes/no from text")
        << "已销户" << QVariant("否") << true << "integer" << QVariant(0) << "false";
    QTest::newRow("text as given") << "备注" << QVariant("line\nbreak 'quote'") << true << "text"
                                   << QVariant("line\nbreak 'quote'") << "line\nbreak 'quote'";
}

// A refused input must leave nothing pending. An accepted one is posted to row 0 (ID 1) and then
// checked as the backend stores it.
void AccountTableModelTest::edit_storedByKind()
{
    QFETCH(QString, field);
    QFETCH(QVariant, input);
    QFETCH(bool, accepted);
    QFETCH(QString, storedType);
    QFETCH(QVariant, storedValue);
    QFETCH(QString, serverText);
    QCOMPARE(m_model->setData(cell(0, field), input), accepted);
    if (!accepted) {
        QVERIFY(!m_model->hasPending());
        return;
    }
    m_model->post();
    const QString quoted = "\"" + field + "\"";
    if (Fixture::onServer()) {
        const QVariant text =
            TestDb::stored("SELECT CAST(" + quoted + " AS text) FROM \"帐户_B01\" WHERE ID=1");
        QCOMPARE(text.isNull() ? QString() : text.toString(), serverText);
        // Read back as the model keeps it, every digit there.
        m_model->reload();
        if (!serverText.isEmpty() && field == QLatin1String("余额"))
            QCOMPARE(DecimalText::parse(m_model->value(0, column(field)).toString()),
                     DecimalText::parse(serverText));
        return;
    }
    QCOMPARE(
        TestDb::stored("SELECT typeof(" + quoted + ") FROM \"帐户_B01\" WHERE ID=1").toString(),
        storedType);
    if (!storedValue.isNull())
        QCOMPARE(TestDb::stored("SELECT " + quoted + " FROM \"帐户_B01\" WHERE ID=1"), storedValue);
}

// setData accepts -5, but post throws because of the CHECK constraint, and the edit stays pending
// with its value.
void AccountTableModelTest::post_refusedKeepsTheChange()
{
    // The copy to a server takes no CHECK constraints along.
    if (Fixture::onServer())
        TestDb::exec("ALTER TABLE \"帐户_B01\" ADD CHECK (\"余额\" >= 0)");
    QVERIFY(m_model->setData(cell(2, "余额"), -5));
    QVERIFY_THROWS_EXCEPTION(AppError, m_model->post());
    QVERIFY(m_model->hasPending());
    QCOMPARE(m_model->value(2, column("余额")).toDouble(), -5.0);

    // Moving on to another row cannot post it either: the edit there is refused.
    QSignalSpy errors(m_model.get(), &AccountTableModel::errorOccurred);
    // Moving to row 7 would post row 2 first. That fails, so setData returns false and reports
    // through errorOccurred once instead of throwing, and row 2 stays pending.
    QVERIFY(!m_model->setData(cell(7, "户名"), "x"));
    QCOMPARE(errors.size(), 1);
    QCOMPARE(m_model->pendingRow(), 2);

    // Once the value meets the CHECK constraint, the same pending row posts.
    QVERIFY(m_model->setData(cell(2, "余额"), 5));
    m_model->post();
    QCOMPARE(TestDb::stored("SELECT 余额 FROM \"帐户_B01\" WHERE ID=3").toDouble(), 5.0);
}

// Another writer changes 户名 and 余额 after the model read row 2 (ID 3), and the model then edits 备注
// and 余额.
void AccountTableModelTest::post_changedElsewhereListsStoredValuesThenWritesKnowingly()
{
    QCOMPARE(m_model->text(2, "户名"), QStringLiteral("name3")); // what the clerk sees
    TestDb::exec("UPDATE \"帐户_B01\" SET \"户名\" = '别人改的', \"余额\" = 99 WHERE ID = 3");
    QVERIFY(m_model->setData(cell(2, "备注"), "mine"));
    QVERIFY(m_model->setData(cell(2, "余额"), "7"));

    try {
        m_model->post();
        QFAIL("a field changed elsewhere was written over");
    } catch (const AppError &error) {
        // Only 余额 changed on both sides, so only it is listed, with its stored value 99 written as
        // 99.00. Nothing is written yet.
        QCOMPARE(error.kind(), AppError::Kind::ChangedElsewhere);
        // Only the field both changed is in question.
        QVERIFY2(error.text().contains(QStringLiteral("余额：99.00")), qPrintable(error.text()));
        QVERIFY(!error.text().contains(QStringLiteral("户名")));
        QVERIFY(!error.text().contains(QStringLiteral("备注")));
    }
    QCOMPARE(TestDb::rows("SELECT 户名, 备注 FROM \"帐户_B01\" WHERE ID=3"),
             QStringList{"别人改的|NULL"});
    // The edit stays; the row shows what is stored now beside it.
    QCOMPARE(m_model->pendingRow(), 2);
    QCOMPARE(m_model->text(2, "备注"), QStringLiteral("mine"));
    QCOMPARE(m_model->text(2, "户名"), QStringLiteral("别人改的"));

    // The second post writes knowingly: the edited 余额 and 备注 go in, and the other writer's 户名
    // stays.
    m_model->post();
    QCOMPARE(TestDb::rows("SELECT 户名, CAST(余额 AS integer), 备注 FROM \"帐户_B01\" WHERE ID=3"),
             QStringList{"别人改的|7|mine"});
}

// Two models on the same table: one posts a change to 户名, and the other, still holding the old
// name, edits only 备注.
void AccountTableModelTest::post_otherFieldsChangedElsewhereMerge()
{
    // Another clerk's window, on the same rows.
    AccountTableModel other(Connection::accountsName());
    other.open(List);
    QCOMPARE(m_model->text(2, "户名"), QStringLiteral("name3"));
    QVERIFY(other.setData(other.index(2, column("户名")), "甲改的"));
    other.post();

    QVERIFY(m_model->setData(cell(2, "备注"), "乙改的"));
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    // Different fields merge without error, and the row is refreshed to the other writer's name
    // with dataChanged emitted.
    m_model->post();
    QCOMPARE(TestDb::rows("SELECT 户名, 备注 FROM \"帐户_B01\" WHERE ID=3"),
             QStringList{"甲改的|乙改的"});
    // The window shows the other clerk's name afterwards, and says so to its views.
    QCOMPARE(m_model->text(2, "户名"), QStringLiteral("甲改的"));
    QVERIFY(!changed.isEmpty());

    // The same field on both sides is a conflict.
    other.reload();
    QVERIFY(other.setData(other.index(2, column("备注")), "甲又改"));
    other.post();
    QVERIFY(m_model->setData(cell(2, "备注"), "乙又改"));
    QVERIFY_THROWS_EXCEPTION(AppError, m_model->post());
    QCOMPARE(TestDb::stored("SELECT 备注 FROM \"帐户_B01\" WHERE ID=3").toString(),
             QStringLiteral("甲又改"));
}

// The picture column is added after init, so m_model is opened again to know it. Pictures are
// compared by their bytes.
void AccountTableModelTest::post_picturesCompareByContent()
{
    const QString type = Fixture::onServer() ? QStringLiteral("bytea") : QStringLiteral("BLOB");
    TestDb::exec("ALTER TABLE \"帐户_B01\" ADD COLUMN 照片 " + type);
    m_model->open(List);
    AccountTableModel other(Connection::accountsName());
    other.open(List);
    const QByteArray mine("\x89PNG mine", 9);
    const QByteArray theirs("\x89PNG theirs", 11);

    QVERIFY(m_model->value(0, column("照片")).isNull()); // what this clerk sees
    QVERIFY(other.setData(other.index(0, column("照片")), theirs));
    other.post();
    QVERIFY(m_model->setData(cell(0, "照片"), mine));
    try {
        // The other model posted a picture over the NULL this model read, so writing a different
        // one must throw ChangedElsewhere.
        m_model->post();
        QFAIL("another clerk's picture was overwritten silently");
    } catch (const AppError &error) {
        QCOMPARE(error.kind(), AppError::Kind::ChangedElsewhere);
    }
    // Knowingly, the second time; and a picture read as stored matches itself.
    m_model->post();
    QCOMPARE(m_model->value(0, column("照片")).toByteArray(), mine);
    // After the forced post, further posts of this row must pass. The stored picture read back
    // must compare equal to itself rather than count as changed elsewhere.
    QVERIFY(m_model->setData(cell(0, "户名"), "next"));
    m_model->post();
    QVERIFY(m_model->setData(cell(0, "照片"), theirs));
    m_model->post();
    QCOMPARE(TestDb::rows("SELECT 户名 FROM \"帐户_B01\" WHERE ID=1"), QStringList{"next"});
}

// Row 4 (ID 5) is deleted outside the model while its edit is pending. Each post then throws
// DeletedElsewhere and keeps the edit, until cancel drops it.
void AccountTableModelTest::post_deletedElsewhereKeepsTheEdit()
{
    QVERIFY(m_model->setData(cell(4, "户名"), "mine"));
    TestDb::exec("DELETE FROM \"帐户_B01\" WHERE ID = 5");
    try {
        m_model->post();
        QFAIL("a post to a deleted row succeeded");
    } catch (const AppError &error) {
        QCOMPARE(error.kind(), AppError::Kind::DeletedElsewhere);
    }
    QCOMPARE(m_model->text(4, "户名"), QStringLiteral("mine"));
    QVERIFY_THROWS_EXCEPTION(AppError, m_model->post());
    m_model->cancel();
    QVERIFY(!m_model->hasPending());
}

// The row is given a value of every kind outside the model, then reloaded. Each following post
// must not count any of them as changed elsewhere. After 1.23456 is posted, the next post must
// compare with whatever the table stored, which on a server is rounded to four places.
void AccountTableModelTest::post_rowOfEveryKindReadAsStoredIsWritten()
{
    // Every value must match itself as read: NULLs, money beyond a double, fractions of a
    // second, yes/no, quotes; and, after a post, the row as the table rounded it.
    TestDb::exec("UPDATE \"帐户_B01\" SET \"余额\" = 12345678901234.5678, "
                 "\"开户日期\" = '2024-02-29 08:05:09.123', \"已销户\" = TRUE, "
                 "\" id\" = 'it''s', \"备注\" = NULL WHERE ID = 1");
    m_model->reload();
    QVERIFY(m_model->setData(cell(0, "户名"), "first"));
    m_model->post();
    QVERIFY(m_model->setData(cell(0, "余额"), "1.23456"));
    m_model->post();
    QVERIFY(m_model->setData(cell(0, "户名"), "second"));
    m_model->post();
    QCOMPARE(TestDb::stored("SELECT 户名 FROM \"帐户_B01\" WHERE ID=1").toString(),
             QStringLiteral("second"));
}

// IDs 10, 20 and 30 tie at 100, and ID 40 holds the largest value, 1000. The persistent index on
// row 39 (ID 40) tracks that record through each sort.
void AccountTableModelTest::sort_byColumnFollowsRecordsAndGoesBack()
{
    TestDb::exec("UPDATE \"帐户_B01\" SET \"余额\" = 100 WHERE ID IN (10, 20, 30)");
    TestDb::exec("UPDATE \"帐户_B01\" SET \"余额\" = 1000 WHERE ID = 40");
    QPersistentModelIndex current = cell(39, "户名"); // ID 40
    QVERIFY(m_model->setData(cell(5, "户名"), "posted by the sort"));

    // Sorting posts the pending edit on row 5 (ID 6) first.
    m_model->sort(column("余额"), Qt::DescendingOrder);
    QVERIFY(!m_model->hasPending());
    QCOMPARE(TestDb::stored("SELECT 户名 FROM \"帐户_B01\" WHERE ID=6").toString(),
             QStringLiteral("posted by the sort"));
    QCOMPARE(m_model->keyAt(0), qint64(40)); // 1000 is the largest
    QCOMPARE(current.row(), 0);
    QCOMPARE(m_model->text(current.row(), "户名"), QStringLiteral("name40"));

    m_model->sort(column("余额"), Qt::AscendingOrder);
    // Ties keep storage order.
    const int first = m_model->rowOfKey(10);
    QCOMPARE(m_model->rowOfKey(20), first + 1);
    QCOMPARE(m_model->rowOfKey(30), first + 2);

    // Column -1 goes back to storage order, so key 1 leads and ID 40 is at row 39 again.
    m_model->sort(-1);
    QCOMPARE(m_model->keyAt(0), qint64(1));
    QCOMPARE(current.row(), 39);
}

// reload posts the pending edit on row 0 before reading again.
void AccountTableModelTest::reload_keepsColumnsAndPositions()
{
    QSignalSpy resets(m_model.get(), &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy inserted(m_model.get(), &QAbstractItemModel::rowsInserted);
    QVERIFY(m_model->setData(cell(0, "户名"), "posted first"));
    TestDb::exec("INSERT INTO \"帐户_B01\" (indexID, \"户名\") VALUES (451, 'new')");

    // The new key arrives as one insert of row 450, the 451st row, with no reset.
    m_model->reload();
    QCOMPARE(resets.size(), 0); // a reset would lose the views' column layout
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(inserted.first().at(1).toInt(), 450);
    QCOMPARE(m_model->recordCount(), 451);
    QCOMPARE(m_model->text(450, "户名"), QStringLiteral("new"));
    QCOMPARE(m_model->rowOfKey(451), 450);
    QCOMPARE(TestDb::stored("SELECT 户名 FROM \"帐户_B01\" WHERE ID=1").toString(),
             QStringLiteral("posted first"));

    // IDs 2 and 3 are rows 1 and 2, adjacent, so they go in one rowsRemoved signal, and row 1 then
    // shows name4.
    TestDb::exec("DELETE FROM \"帐户_B01\" WHERE ID IN (2, 3)");
    QSignalSpy removed(m_model.get(), &QAbstractItemModel::rowsRemoved);
    m_model->reload();
    QCOMPARE(removed.size(), 1);
    QCOMPARE(m_model->recordCount(), 449);
    QCOMPARE(m_model->text(1, "户名"), QStringLiteral("name4"));
}

// find searches from the row after the start, wraps to the top, and ignores case. From 0 it finds
// row 2 (ID 3), from 2 it finds row 299 (ID 300), and from 299 it comes round to row 2. A start of
// -1 begins at row 0.
void AccountTableModelTest::find_wrapsAndIgnoresCase()
{
    TestDb::exec("UPDATE \"帐户_B01\" SET \"备注\" = 'Pays 50% MORE' WHERE ID IN (3, 300)");
    const QList<int> columns{column("户名"), column("备注")};
    QCOMPARE(m_model->find("50% more", columns, 0), 2);
    QCOMPARE(m_model->find("50% more", columns, 2), 299);
    QCOMPARE(m_model->find("50% more", columns, 299), 2); // round again
    QCOMPARE(m_model->find("name450", columns, -1), 449);
    // No row holds an apostrophe, so nothing matches.
    QCOMPARE(m_model->find("it's", columns, 0), -1);
    TestDb::exec("UPDATE \"帐户_B01\" SET \"备注\" = 'axb' WHERE ID = 10");
    // "a_b" does not match 'axb', so '_' and '%' are not wildcards here.
    QCOMPARE(m_model->find("a_b", columns, 0), -1); // the text's wildcards are plain characters
    QCOMPARE(m_model->find("s 5", columns, 0), 2);
    QCOMPARE(m_model->find("50% more", {column("户名")}, 0), -1);
    TestDb::exec("UPDATE \"帐户_B01\" SET \"备注\" = 'C:\\Dir' WHERE ID = 20");
    QCOMPARE(m_model->find("c:\\d", columns, 0), 19); // and so is the escape character
}

// row is the expected match on SQLite and serverRow on a server, each searched from -1 in one
// field only.
void AccountTableModelTest::find_textsAndNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("serverRow"); // a server's columns hold their type only
    QTest::newRow("digits in a text") << "450"
                                      << "户名" << 449 << 449;
    QTest::newRow("a money value written out") << "4.5"
                                               << "余额" << 2 << 2;
    QTest::newRow("a text kept in a money column") << "about"
                                                   << "余额" << 6 << -1;
    QTest::newRow("no ASCII letters") << "客户"
                                      << "备注" << 9 << 9;
    QTest::newRow("a number's own letters") << "e+40"
                                            << "余额" << 10 << -1;
    QTest::newRow("nothing") << "e+41"
                             << "余额" << -1 << -1;
    QTest::newRow("a date written out") << "2024-02-29"
                                        << "开户日期" << 4 << 4;
    QTest::newRow("a time written out") << "08:05"
                                        << "开户日期" << 4 << 4;
    QTest::newRow("letters in a date-time") << "T08"
                                            << "开户日期" << 4 << -1;
    QTest::newRow("yes/no as the server writes it") << "TRU"
                                                    << "已销户" << -1 << 7;
}

void AccountTableModelTest::find_textsAndNumbers()
{
    QFETCH(QString, text);
    QFETCH(QString, field);
    QFETCH(int, row);
    QFETCH(int, serverRow);
    // Row 9 (ID 10) gets the 备注 text, and row 7 (ID 8) is marked true.
    TestDb::exec("UPDATE \"帐户_B01\" SET \"备注\" = '老客户' WHERE ID = 10");
    TestDb::exec("UPDATE \"帐户_B01\" SET \"已销户\" = true WHERE ID = 8");
    if (Fixture::onServer()) {
        TestDb::exec("UPDATE \"帐户_B01\" SET \"开户日期\" = '2024-02-29 08:05:09' WHERE ID = 5");
        QCOMPARE(m_model->find(text, {column(field)}, -1), serverRow);
        return;
    }
    // On SQLite only, row 6 (ID 7) holds text in the money column and row 10 (ID 11) holds 1e40.
    // "4.5" then matches row 2 (ID 3, 3 × 1.5), "e+41" matches nothing, and "TRU" finds nothing
    // because the stored true is not that text.
    TestDb::exec("UPDATE \"帐户_B01\" SET \"开户日期\" = '2024-02-29T08:05:09' WHERE ID = 5");
    TestDb::exec("UPDATE \"帐户_B01\" SET \"余额\" = 'About 7' WHERE ID = 7");
    TestDb::exec("UPDATE \"帐户_B01\" SET \"余额\" = 1e40 WHERE ID = 11"); // written out as 1.0e+40
    QCOMPARE(m_model->find(text, {column(field)}, -1), row);
}

// The open reads the first 100 keys and leaves the rest to steps of 150 from the event loop.
// completed.wait runs that loop for up to 5000 ms. The three steps end at rows 249, 399 and 449,
// and canFetchMore turns false once keysCompleted fires.
void AccountTableModelTest::keys_restComeInStepsFromTheEventLoop()
{
    AccountTableModel model(Connection::accountsName());
    model.setKeySteps(100, 150);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy completed(&model, &AccountTableModel::keysCompleted);
    model.open(List);
    QCOMPARE(model.rowCount(), 100);
    QVERIFY(!model.keysComplete());
    QVERIFY(model.canFetchMore({}));
    QVERIFY(completed.wait(5000));
    QCOMPARE(model.rowCount(), 450);
    QVERIFY(!model.canFetchMore({}));
    QList<int> lastRows;
    for (const QList<QVariant> &signal : inserted)
        lastRows << signal.at(2).toInt();
    QCOMPARE(lastRows, QList<int>({249, 399, 449}));
    for (int row : {99, 100, 449}) {
        QCOMPARE(model.keyAt(row), qint64(row + 1));
        QCOMPARE(model.text(row, "户名"), QStringLiteral("name%1").arg(row + 1));
    }
}

// No event loop runs here, so a find beyond the first 100 keys, rowOfKey and sort must each
// complete the keys themselves. Sorted by 余额 descending, key 450 (675) leads, name449 is row 1,
// and a find from row 1 finds name448 in row 2.
void AccountTableModelTest::keys_completedWhenTheWholeListCounts()
{
    const QList<int> columns{column("户名")};
    const auto opened = [] {
        auto model = std::make_unique<AccountTableModel>(Connection::accountsName());
        model->setKeySteps(100, 1000);
        model->open(List);
        return model;
    };
    auto model = opened();
    QCOMPARE(model->find("name450", columns, 5), 449);
    QVERIFY(model->keysComplete());

    model = opened();
    QCOMPARE(model->rowOfKey(300), 299);
    // A key not in the table is looked up in the completed list and gives -1.
    QCOMPARE(model->rowOfKey(451), -1);
    QVERIFY(model->keysComplete());

    model = opened();
    model->sort(column("余额"), Qt::DescendingOrder);
    QCOMPARE(model->rowCount(), 450);
    QCOMPARE(model->keyAt(0), qint64(450));
    QCOMPARE(model->find("name449", columns, -1), 1); // sorted: searched in list order
    QCOMPARE(model->find("name44", columns, 1), 2);
}

void AccountTableModelTest::insertAndRemoveKeys_touchOnlyTheirRows()
{
    // Reading row 4 first keeps its page, so the removals below must correct a cached page.
    QCOMPARE(m_model->text(4, "户名"), QStringLiteral("name5")); // its page is cached
    TestDb::exec("DELETE FROM \"帐户_B01\" WHERE ID IN (5, 7)");
    QSignalSpy removed(m_model.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy resets(m_model.get(), &QAbstractItemModel::modelAboutToBeReset);
    // Keys 5 and 7 are not adjacent, so there are two removals. Key 999 is not listed and is
    // ignored. The cached rows shift, so rows 4 and 5 show name6 and name8.
    m_model->removeKeys({7, 5, 999});
    QCOMPARE(removed.size(), 2);
    QCOMPARE(m_model->recordCount(), 448);
    QCOMPARE(m_model->text(4, "户名"), QStringLiteral("name6"));
    QCOMPARE(m_model->text(5, "户名"), QStringLiteral("name8"));

    TestDb::exec("INSERT INTO \"帐户_B01\" (ID, \"户名\", \"余额\") VALUES (5, 'back', 0.5), "
                 "(451, 'last', 1000)");
    QSignalSpy inserted(m_model.get(), &QAbstractItemModel::rowsInserted);
    // Unsorted, the list follows storage order, which here is key order, so key 5 returns to row
    // 4. Key 451 then lands last, at row 449 of 450.
    QCOMPARE(m_model->insertKey(5), 4); // storage order is key order
    QCOMPARE(m_model->text(4, "户名"), QStringLiteral("back"));
    QCOMPARE(m_model->text(5, "户名"), QStringLiteral("name6"));
    QCOMPARE(m_model->insertKey(451), 449);
    QCOMPARE(m_model->insertKey(451), 449); // listed already
    QCOMPARE(inserted.size(), 2);
    QCOMPARE(resets.size(), 0);

    // Sorted by 余额 descending, an inserted key is placed by its value between neighbours that keep
    // the order.
    m_model->sort(column("余额"), Qt::DescendingOrder);
    TestDb::exec("INSERT INTO \"帐户_B01\" (ID, \"户名\", \"余额\") VALUES (7, 'middle', 300.25)");
    const int row = m_model->insertKey(7);
    QCOMPARE(m_model->text(row, "户名"), QStringLiteral("middle"));
    QVERIFY(m_model->value(row - 1, column("余额")).toDouble() >= 300.25);
    QVERIFY(m_model->value(row + 1, column("余额")).toDouble() < 300.25);
    QCOMPARE(m_model->recordCount(), 451);
}

void AccountTableModelTest::insertAndRemoveKeys_keptPagesFollow_data()
{
    // Rows read before the changes keep their pages. Each change removes the key if it is listed
    // and otherwise inserts it again, so keys are removed and restored in turn.
    QTest::addColumn<QList<int>>("shownRows"); // whose pages are kept before the changes
    QTest::addColumn<QList<int>>("changes");   // a key: removed when listed, else inserted again
    const QList<int> everyPage{0, 200, 449};
    QTest::newRow("page ends") << everyPage << QList<int>{200, 201, 1, 450, 200, 1, 450, 201};
    QTest::newRow("only the last row") << everyPage << QList<int>{450, 449, 450, 449};
    QTest::newRow("a page between not kept") << QList<int>{0, 449} << QList<int>{5, 300, 5, 300};
}

// The rows shift across the kept pages: each shows the same account as a list read afresh.
void AccountTableModelTest::insertAndRemoveKeys_keptPagesFollow()
{
    QFETCH(QList<int>, shownRows);
    QFETCH(QList<int>, changes);
    // Reading these rows loads their pages, so the changes below must shift rows inside kept
    // pages.
    for (int row : shownRows)
        m_model->text(row, "户名");
    for (int key : changes) {
        if (m_model->rowOfKey(key) >= 0) {
            TestDb::exec(QStringLiteral("DELETE FROM \"帐户_B01\" WHERE ID=%1").arg(key));
            m_model->removeKeys({key});
        } else {
            TestDb::exec(QStringLiteral("INSERT INTO \"帐户_B01\" (ID, \"户名\") VALUES (%1, "
                                        "'again%1')")
                             .arg(key));
            m_model->insertKey(key);
        }
    }
    // Compared once at the end: a page read now would hide what the steps did to it.
    AccountTableModel fresh(Connection::accountsName());
    fresh.open(List);
    QCOMPARE(m_model->recordCount(), fresh.recordCount());
    for (int row = 0; row < fresh.recordCount(); ++row)
        QCOMPARE(m_model->text(row, "户名"), fresh.text(row, "户名"));
}

// The filter keeps lines with indexID 1, which are 150 lines, line1 to line448. The open reads the
// first 100 keys and then steps of 30.
void AccountTableModelTest::filter_onlyTheValuesRowsInStepsAndSorted()
{
    AccountTableModel model(Connection::accountsName());
    model.setKeySteps(100, 30);
    QSignalSpy completed(&model, &AccountTableModel::keysCompleted);
    model.open(Lines, RowFilter{"indexID", 1});
    QCOMPARE(model.rowCount(), 100); // the first keys, the rest in steps
    QVERIFY(completed.wait(5000));
    QCOMPARE(model.rowCount(), 150);
    QCOMPARE(model.text(0, "摘要"), QStringLiteral("line1"));
    QCOMPARE(model.text(149, "摘要"), QStringLiteral("line448"));

    // Another value: rows go and come, no reset (which would reset the views' columns).
    QSignalSpy resets(&model, &QAbstractItemModel::modelAboutToBeReset);
    // A new filter value starts again with the first 100 keys and reads the rest in steps. Every
    // row must hold the new value.
    model.setFilterValue(2);
    QCOMPARE(model.rowCount(), 100);
    QVERIFY(completed.wait(5000));
    QCOMPARE(model.rowCount(), 150);
    for (int row : {0, 99, 100, 149})
        QCOMPARE(model.text(row, "indexID"), QStringLiteral("2"));
    const int summary = model.fieldIndex("摘要");
    QCOMPARE(model.find("line300", {summary}, -1), -1); // a line of account 0
    QCOMPARE(model.find("line29", {summary}, -1), 9);   // the first line of this account holding it
    QCOMPARE(model.rowOfKey(3), -1);

    // Sorted, the order stays for the next value, read whole.
    model.sort(summary, Qt::DescendingOrder);
    model.setFilterValue(0);
    QVERIFY(model.keysComplete());
    QCOMPARE(model.rowCount(), 150);
    QCOMPARE(model.text(0, "摘要"), QStringLiteral("line99"));
    QCOMPARE(model.text(0, "indexID"), QStringLiteral("0"));
    // A NULL number matches no line, so the list empties, and the columns stay without a reset.
    model.setFilterValue(QVariant(QMetaType(QMetaType::LongLong))); // no account, no line
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(resets.size(), 0);
    QCOMPARE(model.columnCount(), 3);
}

void AccountTableModelTest::filter_changePostsPendingAndFailureKeepsRows()
{
    AccountTableModel model(Connection::accountsName());
    model.open(Lines, RowFilter{"indexID", 1});
    QVERIFY(model.setData(model.index(0, model.fieldIndex("摘要")), "edited"));
    model.setFilterValue(2);
    QVERIFY(!model.hasPending());
    QCOMPARE(TestDb::stored("SELECT 摘要 FROM \"帐户明细_B01\" WHERE ID = 1").toString(),
             QStringLiteral("edited"));

    // With the table renamed, the new filter value cannot be read. The call throws and the model
    // keeps the old value and its 150 rows.
    TestDb::exec("ALTER TABLE \"帐户明细_B01\" RENAME TO gone");
    QVERIFY_THROWS_EXCEPTION(AppError, model.setFilterValue(0));
    QCOMPARE(model.filter().value, QVariant(2));
    QCOMPARE(model.rowCount(), 150);
}

// Builds a main with a QCoreApplication, so the tests run without a GUI.
QTEST_GUILESS_MAIN(AccountTableModelTest)
#include "tst_accounttablemodel.moc"
