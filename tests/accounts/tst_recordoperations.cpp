/*
 * Tests the New, Copy and Delete buttons of an account list window against the B01 and B03 tables,
 * checking the results straight from the database. Each test gets a fresh fixture from init, then
 * builds and shows a window for a bank given by name and code. counts() captures the three tables'
 * sizes before an action so a test can prove that a refused or failed action left nothing behind.
 * MessageCatcher records each box's text, caption, icon and owner, and answers confirmations with
 * the button it was given.
 */
#include "accounts/accountgrid.h"
#include "accounts/accountlistwindow.h"
#include "accounts/fieldeditorpanel.h"
#include "fixture.h"
#include "messagecatcher.h"
#include "store/accounttablemodel.h"
#include "store/connection.h"
#include "store/statements.h"
#include "store/storefault.h"
#include "testdb.h"
#include "testmain.h"
#include "testtables.h"
#include "widgets/messages.h"
#include "widgets/velmoraapplication.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {
// B01 numbers its accounts (ID column), 1 to 10; account 3 has three statement lines. B02 shares
// the numbers 3 and 5 in the money settings. B03 is empty. 户名 refuses '坏'.
const char Accounts[] =
    "CREATE TABLE \"帐户_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "户名 TEXT CHECK (户名 <> '坏'), 备注 TEXT);\n"
    "INSERT INTO \"帐户_B01\" (indexID, 户名, 备注) WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL "
    "SELECT x + 1 FROM n WHERE x < 10) SELECT x, '户' || x, 'r' || x FROM n;\n"
    "CREATE TABLE \"帐户明细_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "摘要 TEXT);\n"
    "INSERT INTO \"帐户明细_B01\" (indexID, 摘要) VALUES (3, 'a'), (3, 'b'), (5, 'c'), "
    "(3, 'd');\n"
    "CREATE TABLE \"帐户_B03\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "户名 TEXT, 备注 TEXT);\n"
    "CREATE TABLE \"帐户明细_B03\" (indexID INTEGER, 摘要 TEXT);\n"
    "CREATE TABLE T_MoneyConfig (F_BankCode TEXT, indexID INTEGER, 月费 CURRENCY);\n"
    "INSERT INTO T_MoneyConfig VALUES ('B01', 3, 12), ('B01', 5, 1), ('B02', 3, 99), "
    "('B02', 5, 7);\n";

// Returns the first value of the query as text.
QString stored(const QString &sql)
{
    return TestDb::stored(sql).toString();
}

// The values of the rows in the order they were stored, joined.
QString joined(const QString &table, const QString &expression, const QString &where,
               const QString &separator)
{
    // Rows are ordered by the table's own row key, so the order is storage order. For example, the
    // lines of account 3 joined with "" give "abd". The tests expect the columns of one row joined
    // by "|", as in "B01|12".
    return TestDb::rows("SELECT " + expression + " FROM " + table + " WHERE " + where +
                        " ORDER BY " + TestTables::rowKey(table))
        .join(separator);
}

QString counts()
{
    // Gives "accounts/lines/settings"; the script starts at "10/4/4".
    return stored("SELECT (SELECT count(*) FROM \"帐户_B01\") || '/' || "
                  "(SELECT count(*) FROM \"帐户明细_B01\") || '/' || "
                  "(SELECT count(*) FROM T_MoneyConfig)");
}

void click(AccountListWindow *form, const char *name)
{
    // findChild returns null if the window has no button of that name.
    form->findChild<QToolButton *>(QLatin1String(name))->click();
}

QString currentNumber(const AccountListWindow *form)
{
    // The indexID of the current row, as text.
    return form->accountModel()->text(form->currentRow(), "indexID");
}
} // namespace

class RecordOperationsTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Fixture> m_fixture;

    std::unique_ptr<AccountListWindow> openWindow(const QString &code)
    {
        // The window is built directly from a Bank, holding a name made from the code and the code
        // itself, then shown.
        auto form = std::make_unique<AccountListWindow>(Bank{"银行" + code, code});
        form->show();
        return form;
    }

    // As the user does it: the row chosen in the grid and painted as selected.
    void select(AccountListWindow *form, int row)
    {
        form->setCurrentRow(row);
        // grab paints the viewport, so the selection is drawn before the test clicks anything.
        form->grid()->viewport()->grab();
    }

private slots:
    void init();
    void cleanup();

    void new_postsEditNumbersAndEditsTheNewRow();
    void new_refusedEditStopsIt();
    void new_backedOutUntouchedGoesAgain_data();
    void new_backedOutUntouchedGoesAgain();
    void copy_blankSelectionRefused();
    void copy_carriesLinesAndMakesTheCopyCurrent();
    void copy_failureShownAndNothingChanged();
    void delete_cancelChangesNothing();
    void delete_removesAccountAndKeepsPosition();
    void delete_emptyListDoesNothing();
};

void RecordOperationsTest::init()
{
    m_fixture = std::make_unique<Fixture>();
    m_fixture->writeAccounts(Accounts);
    QDir(m_fixture->dir()).mkpath("Config");
    m_fixture->connect();
    // The copy to a server takes no CHECK constraints along.
    if (Fixture::onServer())
        TestDb::exec("ALTER TABLE \"帐户_B01\" ADD CHECK (户名 <> '坏')");
    // Boxes are raised with this title for the tests that check captions.
    Messages::setApplicationTitle(QStringLiteral("标题"));
}

void RecordOperationsTest::cleanup()
{
    m_fixture.reset();
}

void RecordOperationsTest::new_postsEditNumbersAndEditsTheNewRow()
{
    MessageCatcher catcher;
    auto form = openWindow("B01");
    AccountTableModel *model = form->accountModel();
    // Row 1 is account 2; this change is left pending in the model when New is clicked.
    QVERIFY(model->setData(model->index(1, model->fieldIndex("户名")), "改过"));

    click(form.get(), "NewButton");
    QCOMPARE(catcher.texts(), QStringList());
    // New posts the pending change first.
    QCOMPARE(stored("SELECT 户名 FROM \"帐户_B01\" WHERE indexID=2"), "改过");
    QCOMPARE(model->recordCount(), 11);
    // The new account takes the next number after 10, gets one B01 money settings row, and becomes
    // current, with the editors in edit mode.
    QCOMPARE(currentNumber(form.get()), "11");
    QCOMPARE(model->text(form->currentRow(), "备注"), "");
    QCOMPARE(stored("SELECT count(*) FROM T_MoneyConfig WHERE F_BankCode='B01' AND indexID=11"),
             "1");
    QVERIFY(form->fieldEditors()->isEditing());
}

void RecordOperationsTest::new_refusedEditStopsIt()
{
    MessageCatcher catcher;
    auto form = openWindow("B01");
    AccountTableModel *model = form->accountModel();
    // '坏' breaks the CHECK on 户名, so posting this pending row must fail.
    QVERIFY(model->setData(model->index(1, model->fieldIndex("户名")), "坏"));
    const QString before = counts();
    click(form.get(), "NewButton");
    QCOMPARE(catcher.boxes().size(), 1);
    QCOMPARE(catcher.boxes().first().icon, QMessageBox::Critical);
    // A failed post stops New: one critical box, no table grows and edit mode stays off.
    QCOMPARE(counts(), before);
    QVERIFY(!form->fieldEditors()->isEditing());
}

void RecordOperationsTest::new_backedOutUntouchedGoesAgain_data()
{
    QTest::addColumn<QString>("touch");   // what happens to account 11 before the back-out
    QTest::addColumn<QString>("backOut"); // how the clerk leaves it
    // Whether account 11 and its settings row must still exist afterwards. An untouched new
    // account is removed when it is left; saving, a statement line, a change by someone else, or
    // copying keeps it.
    QTest::addColumn<bool>("kept");
    QTest::newRow("esc") << ""
                         << "esc" << false;
    QTest::newRow("exit") << ""
                          << "exit" << false;
    QTest::newRow("another row") << ""
                                 << "row" << false;
    QTest::newRow("new again") << ""
                               << "new" << false;
    QTest::newRow("typed, esc drops it") << "type"
                                         << "esc" << false;
    QTest::newRow("saved") << "save"
                           << "exit" << true;
    QTest::newRow("a line added") << "line"
                                  << "esc" << true;
    QTest::newRow("filled in by another clerk") << "other"
                                                << "row" << true;
    QTest::newRow("copied") << "copy"
                            << "row" << true;
}

void RecordOperationsTest::new_backedOutUntouchedGoesAgain()
{
    QFETCH(QString, touch);
    QFETCH(QString, backOut);
    QFETCH(bool, kept);
    MessageCatcher catcher;
    auto form = openWindow("B01");
    AccountTableModel *model = form->accountModel();
    click(form.get(), "NewButton");
    QCOMPARE(currentNumber(form.get()), "11");
    const QModelIndex name = model->index(form->currentRow(), model->fieldIndex("户名"));
    if (touch == "type" || touch == "save")
        QVERIFY(model->setData(name, "新户"));
    if (touch.startsWith("save"))
        click(form.get(), "SaveButton");
    if (touch == "line")
        TestDb::exec("INSERT INTO \"帐户明细_B01\" (indexID, 摘要) VALUES (11, 'x')");
    if (touch == "other")
        TestDb::exec("UPDATE \"帐户_B01\" SET 备注='他填的' WHERE indexID=11");
    if (touch == "copy")
        click(form.get(), "CopyButton"); // the new account is the source; the copy is 12

    if (backOut == "esc")
        QTest::keyClick(form->grid(), Qt::Key_Escape);
    else if (backOut == "exit")
        click(form.get(), "ExitButton");
    else if (backOut == "row")
        form->setCurrentRow(0);
    else if (backOut == "new")
        click(form.get(), "NewButton");
    // Lets events posted by the back-out be handled before the database is checked.
    QCoreApplication::processEvents();

    QCOMPARE(catcher.texts(), QStringList());
    // The same count is expected in the account table and in the money settings.
    const QString count = kept ? "1" : "0";
    QCOMPARE(stored("SELECT count(*) FROM \"帐户_B01\" WHERE indexID=11"), count);
    QCOMPARE(stored("SELECT count(*) FROM T_MoneyConfig WHERE F_BankCode='B01' AND indexID=11"),
             count);
    // Exit closes the window, so the model is checked only for the other ways out.
    if (backOut != "exit") {
        // 10 accounts, plus 1 if account 11 is kept, plus 1 when Copy or a second New added a row;
        // "copied" thus expects 10 + 1 + 1 = 12.
        QCOMPARE(model->recordCount(), 10 + int(kept) + int(touch == "copy" || backOut == "new"));
        QVERIFY(form->currentRow() >= 0);
    }
    if (touch == "copy")
        QCOMPARE(stored("SELECT count(*) FROM \"帐户_B01\" WHERE indexID=12"), "1");
}

void RecordOperationsTest::copy_blankSelectionRefused()
{
    // An empty list has no current account to copy.
    MessageCatcher catcher;
    // B03 has no accounts, so nothing is current.
    auto form = openWindow("B03");
    const QString before = counts();
    AccountTableModel *model = form->accountModel();
    click(form.get(), "CopyButton");
    QCOMPARE(catcher.boxes().size(), 1);
    QCOMPARE(catcher.boxes().first().caption, "提示");
    QCOMPARE(catcher.boxes().first().text, "请选择对象用户！");
    // The refusal is owned by the window named BankOptionForm, with caption 提示.
    QCOMPARE(catcher.boxes().first().ownerName, "BankOptionForm");
    QCOMPARE(counts(), before);
    QCOMPARE(model->recordCount(), 0);
}

void RecordOperationsTest::copy_carriesLinesAndMakesTheCopyCurrent()
{
    MessageCatcher catcher;
    auto form = openWindow("B01");
    AccountTableModel *model = form->accountModel();
    // Newest first: the copy lands at the top, not last in the list.
    model->sort(model->fieldIndex("indexID"), Qt::DescendingOrder);
    // rowOfKey finds account 3 wherever the descending sort placed it.
    select(form.get(), model->rowOfKey(3));
    QCOMPARE(currentNumber(form.get()), "3");

    click(form.get(), "CopyButton");
    QCOMPARE(catcher.texts(), QStringList());
    QCOMPARE(model->recordCount(), 11);
    // The copy is account 11; sorted newest first it lands in row 0 and is made current.
    QCOMPARE(form->currentRow(), 0);
    QCOMPARE(currentNumber(form.get()), "11");
    QCOMPARE(model->text(0, "户名"), "户3");
    // The copy takes the name and all three lines of account 3 in their order (a, b, d), and only
    // the B01 money setting (12); B02's row for 3 is not copied.
    QCOMPARE(joined("帐户明细_B01", "摘要", "indexID=11", ""), "abd");
    QCOMPARE(joined("T_MoneyConfig", "F_BankCode, 月费", "indexID=11", ","), "B01|12");
}

void RecordOperationsTest::copy_failureShownAndNothingChanged()
{
    // Makes inserts into T_MoneyConfig fail with a reason containing "boom".
    TestTables::failOn("INSERT", "T_MoneyConfig");
    MessageCatcher catcher;
    auto form = openWindow("B01");
    const QString before = counts();
    select(form.get(), 2);
    click(form.get(), "CopyButton");
    QCOMPARE(catcher.boxes().size(), 1);
    QCOMPARE(catcher.boxes().first().icon, QMessageBox::Critical);
    // The user reads the refusal; the table's own reason is the informative text.
    QCOMPARE(catcher.texts().first(), StoreFault::refusedText());
    QVERIFY2(catcher.boxes().first().informativeText.contains("boom"),
             qPrintable(catcher.boxes().first().informativeText));
    // Nothing from the failed copy remains in any table, and the list and current row are as
    // before.
    QCOMPARE(counts(), before);
    QCOMPARE(form->accountModel()->recordCount(), 10);
    QCOMPARE(currentNumber(form.get()), form->accountModel()->text(2, "indexID"));
}

void RecordOperationsTest::delete_cancelChangesNothing()
{
    MessageCatcher catcher(QMessageBox::Cancel);
    auto form = openWindow("B01");
    const QString before = counts();
    select(form.get(), 4);
    click(form.get(), "DeleteButton");
    // The confirmation is asked; Cancel leaves the tables and the list unchanged.
    QCOMPARE(catcher.texts(), QStringList{"是否删除所选用户，删除后不恢复！"});
    QCOMPARE(counts(), before);
    QCOMPARE(form->accountModel()->recordCount(), 10);
}

void RecordOperationsTest::delete_removesAccountAndKeepsPosition()
{
    MessageCatcher catcher(QMessageBox::Ok);
    auto form = openWindow("B01");
    select(form.get(), 4); // account 5
    click(form.get(), "DeleteButton");
    QCOMPARE(catcher.boxes().size(), 1);
    QCOMPARE(catcher.boxes().first().caption, "提示");
    QCOMPARE(catcher.boxes().first().icon, QMessageBox::Information);

    // Account 5, its one line (c) and its B01 setting are gone, giving "9/3/3"; B02's row for 5
    // stays.
    QCOMPARE(counts(), "9/3/3");
    QCOMPARE(stored("SELECT count(*) FROM \"帐户明细_B01\" WHERE indexID=5"), "0");
    QCOMPARE(joined("T_MoneyConfig", "F_BankCode, indexID", "1=1", ","), "B01|3,B02|3,B02|5");
    QCOMPARE(form->accountModel()->recordCount(), 9);
    // The current row keeps its place, now holding account 6.
    QCOMPARE(form->currentRow(), 4);
    QCOMPARE(currentNumber(form.get()), "6");
    // The editors show the row now in that place.
    QStringList shown;
    // The editors already show the row that moved into place.
    for (QWidget *editor : form->fieldEditors()->editors()) {
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            shown << line->text();
    }
    QVERIFY2(shown.contains("户6"), qPrintable(shown.join(',')));
}

void RecordOperationsTest::delete_emptyListDoesNothing()
{
    MessageCatcher catcher(QMessageBox::Ok);
    auto form = openWindow("B03");
    click(form.get(), "DeleteButton");
    // The confirmation is still asked on an empty list, and OK deletes nothing.
    QCOMPARE(catcher.texts(), QStringList{"是否删除所选用户，删除后不恢复！"});
    QCOMPARE(form->accountModel()->recordCount(), 0);

    // The list goes on following the table.
    click(form.get(), "NewButton");
    QCOMPARE(form->accountModel()->recordCount(), 1);
    // The first account of an empty table gets number 1, in row 0.
    QCOMPARE(currentNumber(form.get()), "1");
    QCOMPARE(form->currentRow(), 0);
}

VELMORA_WINDOW_TEST_MAIN(RecordOperationsTest)
#include "tst_recordoperations.moc"
