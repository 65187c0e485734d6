/*
 * Tests BankListModel against a catalogue database built from the Catalogue script. Each test gets
 * a fresh Fixture in init and loses it in cleanup. Statements go through loadList so that server
 * names are quoted, and tableRows reads a whole table back to check what a post stored. The tests
 * cover which queries let the name column be renamed, and that an edit waits in the row until
 * postRow. They also check that dropping changes or a failed post shows the stored name again, and
 * how failed loads and missing columns are reported.
 */
#include "fixture.h"
#include "store/apperror.h"
#include "store/banklistmodel.h"
#include "store/connection.h"
#include "testdb.h"

#include <QTest>

namespace {
// Covers each shape a list can come from: a plain table, a second table, a table to join with, a
// table with a user column called rowid, a WITHOUT ROWID table and a view over the first table.
const char Catalogue[] =
    "CREATE TABLE T_BankList (所属 TEXT, 银行编码 TEXT, 银行名称 TEXT, 开户地区 TEXT);\n"
    "CREATE TABLE T_BankList_CJ (银行编码 TEXT, 银行名称 TEXT);\n"
    "CREATE TABLE T_Other (银行编码 TEXT, 网点 TEXT);\n"
    "CREATE TABLE T_Keyed (rowid TEXT, 银行编码 TEXT, 银行名称 TEXT);\n"
    "CREATE TABLE T_NoRowid (银行编码 TEXT PRIMARY KEY, 银行名称 TEXT) WITHOUT ROWID;\n"
    "CREATE VIEW V_Banks AS SELECT 银行编码, 银行名称 FROM T_BankList;\n"
    // The same bank under two groups: a rename must reach only the row that was shown.
    "INSERT INTO T_BankList VALUES ('YX', 'B04', '云岫营业部', '湖州');\n"
    "INSERT INTO T_BankList VALUES ('BC', 'B03', '北辰中山路', '宁波');\n"
    "INSERT INTO T_BankList VALUES ('BC', 'B04', '云岫营业部', '宁波');\n"
    "INSERT INTO T_BankList_CJ VALUES ('B05', '澄江滨江');\n"
    "INSERT INTO T_Other VALUES ('B05', '一号');\n"
    "INSERT INTO T_Keyed VALUES ('x', 'B06', '星桥');\n"
    "INSERT INTO T_NoRowid VALUES ('B07', '南陌');\n";

// Returns each row of the table as one string with its fields joined by '|', read on the catalogue
// connection.
QStringList tableRows(const QString &table)
{
    QStringList rows =
        TestDb::rows(QStringLiteral("SELECT * FROM ") + table, Connection::catalogueName());
    // The server's copy gives these keyless tables a last column, velmora_key.
    if (Fixture::onServer()) {
        // section(…, 0, -2) keeps every field but the last, so server rows compare equal to the
        // SQLite ones.
        for (QString &row : rows)
            row = row.section(QLatin1Char('|'), 0, -2);
    }
    return rows;
}
} // namespace

namespace {
// The statements are written as for SQLite; on the server their names are quoted, as the copy
// rewrites the stored ones.
void loadList(BankListModel &model, const QString &statement)
{
    // Any AppError thrown by load reaches the caller, which load_failureLeavesNoColumns relies on.
    model.load(TestDb::quoted(statement, Connection::catalogueName()));
}
} // namespace

class BankListModelTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void canRename_onlyRowsOfOneTable_data();
    void canRename_onlyRowsOfOneTable();
    void rename_storedInTheShownRowOnly();
    void rename_droppedLeavesTableAsItWas();
    void rename_refusedWhereItCannotBeStored();
    void rename_failedPostShowsStoredNameAgain();
    void load_failureLeavesNoColumns();
    void text_namesMissingColumn();

private:
    // Recreated for every test, so each one starts from the untouched Catalogue.
    std::unique_ptr<Fixture> m_fixture;
};

void BankListModelTest::init()
{
    m_fixture = std::make_unique<Fixture>();
    // The script is written before connecting, so the connection opens a catalogue that already
    // holds these tables.
    m_fixture->writeCatalogue(Catalogue);
    m_fixture->connect();
}

void BankListModelTest::cleanup()
{
    m_fixture.reset();
}

void BankListModelTest::canRename_onlyRowsOfOneTable_data()
{
    // Rows expected true are single-table queries on ordinary tables that show the name column
    // under its own name; the rest break one of these conditions.
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("canRename");

    QTest::newRow("filtered columns")
        << "SELECT 银行编码,银行名称,开户地区 FROM T_BankList WHERE 所属='BC'" << true;
    QTest::newRow("star") << "SELECT * FROM T_BankList_CJ" << true;
    QTest::newRow("lower case, ordered")
        << "select 银行名称, 银行编码 from t_banklist order by 银行编码 desc" << true;
    QTest::newRow("quoted names, semicolon")
        << "SELECT \"银行编码\",[银行名称] FROM \"T_BankList\";" << true;
    QTest::newRow("compound inside a subquery")
        << "SELECT 银行编码,银行名称 FROM T_BankList WHERE 所属 IN (SELECT 'BC' UNION SELECT "
           "'YX') LIMIT 5"
        << true;
    QTest::newRow("comment") << "SELECT * FROM T_BankList_CJ -- all of them" << true;
    // A user column called rowid still leaves the table renamable.
    QTest::newRow("column named rowid") << "SELECT 银行编码,银行名称 FROM T_Keyed" << true;

    QTest::newRow("join") << "SELECT T_Other.银行编码,银行名称 FROM T_BankList_CJ JOIN T_Other "
                             "ON T_Other.银行编码=T_BankList_CJ.银行编码"
                          << false;
    QTest::newRow("comma join") << "SELECT 银行名称,网点 FROM T_BankList_CJ, T_Other WHERE 1=1"
                                << false;
    // Even a harmless table alias makes the list read-only.
    QTest::newRow("table alias") << "SELECT 银行编码,银行名称 FROM T_BankList b" << false;
    // A column renamed to the name field is not the stored name column, so it is refused.
    QTest::newRow("column alias") << "SELECT 银行编码,开户地区 AS 银行名称 FROM T_BankList"
                                  << false;
    QTest::newRow("expression") << "SELECT 银行编码,trim(银行名称) 银行名称 FROM T_BankList"
                                << false;
    QTest::newRow("distinct") << "SELECT DISTINCT 银行编码,银行名称 FROM T_BankList" << false;
    QTest::newRow("grouped")
        << "SELECT 银行编码,银行名称 FROM T_BankList GROUP BY 银行编码,银行名称" << false;
    QTest::newRow("compound") << "SELECT 银行编码,银行名称 FROM T_BankList_CJ UNION ALL SELECT "
                                 "银行编码,银行名称 FROM T_BankList"
                              << false;
    QTest::newRow("view") << "SELECT * FROM V_Banks" << false;
    QTest::newRow("without rowid") << "SELECT * FROM T_NoRowid" << false;
    QTest::newRow("schema") << "SELECT * FROM main.T_BankList_CJ" << false;
    // With no name column, columnOf returns a negative index and the test stops after the
    // canRename check.
    QTest::newRow("no name column") << "SELECT 银行编码 FROM T_BankList" << false;
}

void BankListModelTest::canRename_onlyRowsOfOneTable()
{
    QFETCH(QString, statement);
    QFETCH(bool, canRename);
    // SQLite's own forms: the copy takes tables only, and a server has no schema "main".
    static const QByteArrayList sqliteOnly{"view", "without rowid", "schema"};
    if (Fixture::onServer() && sqliteOnly.contains(QTest::currentDataTag()))
        QSKIP("SQLite's own form");
    BankListModel model(Connection::catalogueName());
    loadList(model, statement);
    QVERIFY(model.isLoaded());
    // At least one row is needed for index(0, …) below to point at a real cell.
    QVERIFY(model.rowCount() > 0);
    QCOMPARE(model.canRename(), canRename);

    const int nameColumn = model.columnOf(BankListModel::nameField());
    if (nameColumn < 0)
        return;
    const QModelIndex name = model.index(0, nameColumn);
    // A refused rename must be rejected by setData, flagged as not editable and never left
    // pending; an allowed one must be all three.
    QCOMPARE(model.setData(name, QStringLiteral("新名")), canRename);
    QCOMPARE(bool(model.flags(name) & Qt::ItemIsEditable), canRename);
    QCOMPARE(model.isPending(0), canRename);
}

void BankListModelTest::rename_storedInTheShownRowOnly()
{
    BankListModel model(Connection::catalogueName());
    // This shows B03 and B04 of group BC. Row 1 is BC|B04, while YX|B04 has the same code and
    // name, so the stored change must reach only the BC row.
    loadList(model, "SELECT 银行编码,银行名称 FROM T_BankList WHERE 所属='BC'");
    QCOMPARE(model.rowCount(), 2);
    const QStringList before = tableRows("T_BankList");

    // Column 0 is the code; only the name column takes edits.
    QVERIFY(!model.setData(model.index(1, 0), QStringLiteral("B99")));       // only the name
    // Setting the name it already has is accepted but, as the next check shows, leaves nothing
    // pending.
    QVERIFY(model.setData(model.index(1, 1), QStringLiteral("云岫营业部"))); // unchanged
    QVERIFY(!model.isPending(1));
    // The quote in the name must reach the table unchanged when posted.
    QVERIFY(model.setData(model.index(1, 1), QStringLiteral("O'Brien 支行")));
    QVERIFY(model.isPending(1));
    QCOMPARE(model.text(1, BankListModel::nameField()), QStringLiteral("O'Brien 支行"));
    QCOMPARE(tableRows("T_BankList"), before); // waits in the row

    model.postRow(0); // another row: nothing to store
    QCOMPARE(tableRows("T_BankList"), before);
    model.postRow(1);
    QVERIFY(!model.isPending(1));
    // Only the third row differs from before; YX|B04 keeps its old name.
    QCOMPARE(tableRows("T_BankList"),
             (QStringList{"YX|B04|云岫营业部|湖州", "BC|B03|北辰中山路|宁波",
                          "BC|B04|O'Brien 支行|宁波"}));
}

void BankListModelTest::rename_droppedLeavesTableAsItWas()
{
    BankListModel model(Connection::catalogueName());
    loadList(model, "SELECT * FROM T_BankList_CJ");
    QVERIFY(model.setData(model.index(0, 1), QStringLiteral("改名")));
    QVERIFY(model.setData(model.index(0, 1), QStringLiteral("再改"))); // still one change
    // Dropping undoes both edits at once and shows the stored name again.
    model.dropPendingChanges();
    QVERIFY(!model.isPending(0));
    QCOMPARE(model.text(0, BankListModel::nameField()), QStringLiteral("澄江滨江"));
    // After the drop, a post stores nothing and the table keeps its one row.
    model.postRow(0);
    QCOMPARE(tableRows("T_BankList_CJ"), QStringList{"B05|澄江滨江"});
}

void BankListModelTest::rename_refusedWhereItCannotBeStored()
{
    if (Fixture::onServer())
        QSKIP("the copy to a server takes tables only");
    BankListModel model(Connection::catalogueName());
    loadList(model, "SELECT * FROM V_Banks");
    // A row from a view cannot be stored, so the edit is refused and the name stays as read.
    QVERIFY(!model.setData(model.index(0, 1), QStringLiteral("改名")));
    QCOMPARE(model.text(0, BankListModel::nameField()), QStringLiteral("云岫营业部"));
}

void BankListModelTest::rename_failedPostShowsStoredNameAgain()
{
    BankListModel model(Connection::catalogueName());
    loadList(model, "SELECT * FROM T_BankList_CJ");
    QVERIFY(model.setData(model.index(0, 1), QStringLiteral("改名")));
    // Removing the table under the model makes the pending rename impossible to store.
    TestDb::exec("DROP TABLE T_BankList_CJ", Connection::catalogueName());
    QVERIFY_THROWS_EXCEPTION(AppError, model.postRow(0));
    // Even though the post threw, the row is no longer pending and shows the stored name, not the
    // edit.
    QVERIFY(!model.isPending(0));
    QCOMPARE(model.text(0, BankListModel::nameField()), QStringLiteral("澄江滨江"));
}

void BankListModelTest::load_failureLeavesNoColumns()
{
    BankListModel model(Connection::catalogueName());
    loadList(model, "SELECT * FROM T_BankList_CJ");
    // A failed second load also discards the columns and rows of the first one.
    QVERIFY_THROWS_EXCEPTION(AppError, loadList(model, "SELECT * FROM T_Missing"));
    QVERIFY(!model.isLoaded());
    QCOMPARE(model.columnCount(), 0);
    QCOMPARE(model.rowCount(), 0);
    // Both required fields are reported missing, code first, then name.
    QCOMPARE(model.missingFields(), (QStringList{"银行编码", "银行名称"}));
}

void BankListModelTest::text_namesMissingColumn()
{
    BankListModel model(Connection::catalogueName());
    // The code column is shown as "code", so the model does not find 银行编码 under its own name.
    loadList(model, "SELECT 银行编码 AS code, 银行名称 FROM T_BankList_CJ");
    QCOMPARE(model.missingFields(), QStringList{"银行编码"});
    QCOMPARE(model.text(0, "银行名称"), QStringLiteral("澄江滨江"));
    // A row out of range gives a null string, while a missing column throws, as below.
    QCOMPARE(model.text(5, "银行名称"), QString()); // no such row
    try {
        model.text(0, "银行编码");
        QFAIL("no error for a missing column");
    } catch (const AppError &error) {
        QCOMPARE(error.text(), QStringLiteral("银行列表缺少“银行编码”列！"));
    }
}

QTEST_GUILESS_MAIN(BankListModelTest)
#include "tst_banklistmodel.moc"
