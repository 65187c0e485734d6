/*
 * Exercises UndoList, keyed by bank code, against a fixture database built from the schema below:
 * deleting accounts with their lines, money rows and picture, refusing an undo when the number was
 * taken again or a field changed since, undoing new and copied accounts, and undoing added and
 * deleted statement lines. list() reaches the list through UndoList::session(), and init and
 * cleanup clear it so no step carries over between tests. Each test pushes an UndoStep, then
 * undoes and redoes it while comparing whole-table snapshots or single queries.
 */
#include "fixture.h"
#include "store/accountrecords.h"
#include "store/accounttablemodel.h"
#include "store/apperror.h"
#include "store/connection.h"
#include "store/historyreader.h"
#include "store/statementlinerecords.h"
#include "store/undolist.h"
#include "testdb.h"
#include "testtables.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTest>

namespace {
// Account 3 has lines and a money row, and a picture; B02's rows share its number.
const char Schema[] =
    "CREATE TABLE \"帐户_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "户名 TEXT, 余额 CURRENCY, 开户 DATETIME, 销户 BOOLEAN, 照片 BLOB, 备注 TEXT);\n"
    "INSERT INTO \"帐户_B01\" (indexID, 户名, 余额, 开户, 销户) VALUES (1, '甲', 1.5, "
    "'2001-02-03T04:05:06', 0), (2, '乙', 2, NULL, 1), (3, 'it''s', 12345.67, "
    "'2024-02-29T08:05:09.123', 1);\n"
    "CREATE TABLE \"帐户明细_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "摘要 TEXT, 金额 CURRENCY);\n"
    "INSERT INTO \"帐户明细_B01\" (indexID, 摘要, 金额) VALUES (3, 'a', 1), (1, 'x', 9), "
    "(3, NULL, 2.25), (3, '三', -3);\n"
    "CREATE TABLE T_MoneyConfig (ID INTEGER PRIMARY KEY AUTOINCREMENT, F_BankCode TEXT, "
    "indexID INTEGER, 月费 CURRENCY);\n"
    "INSERT INTO T_MoneyConfig (F_BankCode, indexID, 月费) VALUES ('B01', 3, 12), "
    "('B02', 3, 99), ('B01', 1, 5);\n";
const QString Bank = QStringLiteral("B01");
const QString Accounts = QStringLiteral("帐户_B01");

// A fresh AccountRecords for bank B01 on the accounts connection, made anew on each call.
AccountRecords records()
{
    return AccountRecords(Connection::accountsName(), Bank);
}

// Wraps the new row's rowid into an "added" step with the label shown in the undo menu.
UndoStep added(const AccountRecords::Added &account, const QString &label)
{
    return UndoStep::added(Bank, {account.rowid}, label);
}

// The accounts of these rows deleted, and the step that brings them back.
UndoStep deleted(const QList<qint64> &rowids)
{
    // lastDeleted must be read from the same object that ran the delete, since it holds the first,
    // last and numbers that the step uses to restore the rows.
    AccountRecords deleting = records();
    deleting.deleteAccounts(rowids);
    const AccountRecords::DeletedHistory &history = deleting.lastDeleted();
    return UndoStep::removed(Bank, history.first, history.last, history.numbers,
                             QStringLiteral("删除"));
}
} // namespace

class UndoListTest : public QObject
{
    Q_OBJECT

private:
    // Owns the test database for one test; cleanup resets it after clearing the list.
    std::unique_ptr<Fixture> m_fixture;
    UndoList &list() { return UndoList::session(); }

private slots:
    void init();
    void cleanup();
    void delete_undoneWithLinesMoneyAndPicture_redoneAgain();
    void delete_refusedWhenTheNumberIsTaken();
    void edit_undoneAndRedone_refusedWhereChangedSince();
    void newAndCopy_undoneAndRedone();
    void lines_addedAndDeletedUndone();
};

// The schema is written before connecting, and the list is emptied only after the connection is
// open.
void UndoListTest::init()
{
    m_fixture = std::make_unique<Fixture>();
    m_fixture->writeAccounts(Schema);
    m_fixture->connect();
    list().clear();
}

void UndoListTest::cleanup()
{
    list().clear();
    m_fixture.reset();
}

void UndoListTest::delete_undoneWithLinesMoneyAndPicture_redoneAgain()
{
    AccountTableModel model(Connection::accountsName());
    model.open(Accounts);
    // Six bytes including a zero byte, stored on model row 2, which the check below reads back as
    // account 3.
    const QByteArray picture("\x00\xff\x89PNG", 6);
    QVERIFY(model.setData(model.index(2, model.fieldIndex("照片")), picture));
    model.post();
    const QMap<QString, QStringList> before = TestTables::snapshot();

    // Rowids 3 and 1 are accounts 3 and 1, which own every statement line, so none are left
    // afterwards.
    list().push(deleted({3, 1}));
    QCOMPARE(TestDb::stored("SELECT count(*) FROM \"帐户明细_B01\"").toInt(), 0);

    list().undo(Bank);
    QCOMPARE(TestTables::snapshot(), before);
    QCOMPARE(TestDb::stored("SELECT 照片 FROM \"帐户_B01\" WHERE indexID = 3").toByteArray(),
             picture);
    // The undo is recorded as what it does.
    QCOMPARE(HistoryReader(Connection::accountsName()).account(Bank, 3).first().action,
             QStringLiteral("insert"));
    QVERIFY(list().canRedo(Bank));
    list().redo(Bank);
    // Redo deletes both accounts again, leaving only account 2.
    QCOMPARE(TestDb::stored("SELECT count(*) FROM \"帐户_B01\"").toInt(), 1);
    list().undo(Bank);
    QCOMPARE(TestTables::snapshot(), before);
}

void UndoListTest::delete_refusedWhenTheNumberIsTaken()
{
    list().push(deleted({3}));
    // The next new account takes number 3 again.
    QCOMPARE(records().createAccount().number, 3);
    const QMap<QString, QStringList> before = TestTables::snapshot();
    try {
        list().undo(Bank);
        QFAIL("an undo brought a number back twice");
    } catch (const AppError &error) {
        QCOMPARE(error.kind(), AppError::Kind::Refused);
        QVERIFY2(error.text().contains(QStringLiteral("3")), qPrintable(error.text()));
    }
    // The refused undo changed nothing.
    QCOMPARE(TestTables::snapshot(), before);
    QVERIFY(list().canUndo(Bank)); // still there, for when the number is free again
}

void UndoListTest::edit_undoneAndRedone_refusedWhereChangedSince()
{
    AccountTableModel model(Connection::accountsName());
    model.open(Accounts);
    // post emits posted with the UndoStep as its first argument, taken below and pushed.
    QSignalSpy posted(&model, &AccountTableModel::posted);
    QVERIFY(model.setData(model.index(0, model.fieldIndex("户名")), "丙"));
    QVERIFY(model.setData(model.index(0, model.fieldIndex("余额")), "7.25"));
    QVERIFY(model.setData(model.index(0, model.fieldIndex("销户")), true));
    // An invalid QVariant clears 开户 to NULL, so undo must bring the old date-time back.
    QVERIFY(model.setData(model.index(0, model.fieldIndex("开户")), QVariant()));
    model.post();
    QCOMPARE(posted.size(), 1);
    list().push(posted.first().first().value<UndoStep>());

    list().undo(Bank);
    // Undo restores all three of row 1's original values, with 销户 cast to integer so the
    // comparison reads 0.
    QCOMPARE(TestDb::rows("SELECT 户名, 余额, CAST(销户 AS integer) FROM \"帐户_B01\" "
                          "WHERE ID = 1"),
             QStringList{"甲|1.5|0"});
    QCOMPARE(TestDb::stored("SELECT 开户 FROM \"帐户_B01\" WHERE ID = 1").toDateTime(),
             QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
    // Redo writes the edited values again, including the NULL date.
    list().redo(Bank);
    QCOMPARE(TestDb::rows("SELECT 户名, 余额, 开户, CAST(销户 AS integer) FROM \"帐户_B01\" "
                          "WHERE ID = 1"),
             QStringList{"丙|7.25|NULL|1"});

    // Another clerk changes one of those fields: the undo would lose it.
    TestDb::exec("UPDATE \"帐户_B01\" SET 余额 = 8 WHERE ID = 1");
    const QMap<QString, QStringList> before = TestTables::snapshot();
    try {
        list().undo(Bank);
        QFAIL("an undo wrote over another clerk's change");
    } catch (const AppError &error) {
        QCOMPARE(error.kind(), AppError::Kind::Refused);
        // The refusal names the field that changed, 余额.
        QVERIFY2(error.text().contains(QStringLiteral("余额")), qPrintable(error.text()));
    }
    QCOMPARE(TestTables::snapshot(), before);
}

void UndoListTest::newAndCopy_undoneAndRedone()
{
    const QMap<QString, QStringList> before = TestTables::snapshot();
    // The new account gets number 4; the copy of account 3 then gets number 5, together with its
    // three lines.
    list().push(added(records().createAccount(), QStringLiteral("新增")));
    const AccountRecords::Added copy = records().copyAccount(3);
    list().push(added(copy, QStringLiteral("复制")));
    // The label comes from the step on top, the copy pushed last.
    QCOMPARE(list().undoLabel(Bank), QStringLiteral("复制"));

    list().undo(Bank);
    QCOMPARE(TestDb::stored("SELECT count(*) FROM \"帐户明细_B01\" WHERE indexID = 5").toInt(), 0);
    list().redo(Bank);
    QCOMPARE(TestDb::stored("SELECT count(*) FROM \"帐户明细_B01\" WHERE indexID = 5").toInt(), 3);
    list().undo(Bank);
    list().undo(Bank);
    QVERIFY(!list().canUndo(Bank));
    // Counters move on: only the rows are compared.
    QMap<QString, QStringList> now = TestTables::snapshot();
    now.remove(QStringLiteral("sqlite_sequence"));
    QMap<QString, QStringList> was = before;
    was.remove(QStringLiteral("sqlite_sequence"));
    QCOMPARE(now, was);
    QCOMPARE(list().redoLabel(Bank), QStringLiteral("新增"));
    list().redo(Bank);
    // Redoing the new account also brings back its T_MoneyConfig row.
    QCOMPARE(TestDb::stored("SELECT count(*) FROM T_MoneyConfig WHERE indexID = 4").toInt(), 1);
    // A new step drops what could be redone.
    list().push(added(records().createAccount(), QStringLiteral("新增")));
    QVERIFY(!list().canRedo(Bank));
}

void UndoListTest::lines_addedAndDeletedUndone()
{
    StatementLineRecords lines(Connection::accountsName(), Bank);
    // addLine returns the new line's rowid; account 1 goes from one line to two.
    const qint64 line = lines.addLine(1);
    UndoStep add = UndoStep::added(Bank, {line}, QStringLiteral("新增明细"));
    // lines and account make the step act on statement lines of account 1 instead of accounts.
    add.lines = true;
    add.account = 1;
    list().push(add);
    list().undo(Bank);
    QCOMPARE(TestDb::stored("SELECT count(*) FROM \"帐户明细_B01\" WHERE indexID = 1").toInt(), 1);
    list().redo(Bank);
    QCOMPARE(TestDb::stored("SELECT count(*) FROM \"帐户明细_B01\" WHERE indexID = 1").toInt(), 2);

    const QStringList was = TestDb::rows("SELECT * FROM \"帐户明细_B01\" ORDER BY ID");
    // Deletes lines with rowids 1 and 3, both of account 3; the step carries no account numbers,
    // so its list is empty.
    lines.deleteLines({1, 3}, 3);
    UndoStep remove = UndoStep::removed(Bank, lines.lastDeleted().first, lines.lastDeleted().last,
                                        {}, QStringLiteral("删除明细"));
    remove.lines = true;
    remove.account = 3;
    list().push(remove);
    list().undo(Bank);
    // Undo brings back both lines with their original IDs and values.
    QCOMPARE(TestDb::rows("SELECT * FROM \"帐户明细_B01\" ORDER BY ID"), was);
}

QTEST_GUILESS_MAIN(UndoListTest)
#include "tst_undolist.moc"
