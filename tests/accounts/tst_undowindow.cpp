/*
 * Tests undo and redo in the account list window for bank B01: deleting, copying, editing,
 * pasting, an undo the database refuses, and the history dialog. Steps are kept in the
 * session-wide UndoList, which init and cleanup both clear so no step crosses from one test to the
 * next. Each test gets a fresh fixture and a shown, exposed window. counts() reports accounts,
 * statement lines and money rows as "a/b/c", starting at "5/4/1". cleanup destroys the window
 * before the fixture, while its connection still exists.
 */
#include "accounts/accountgrid.h"
#include "accounts/accountlistwindow.h"
#include "accounts/statementpane.h"
#include "fixture.h"
#include "messagecatcher.h"
#include "store/accountrecords.h"
#include "store/accounttablemodel.h"
#include "store/connection.h"
#include "store/undolist.h"
#include "testdb.h"
#include "testmain.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QMenu>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {
// Accounts 1 to 5; account 3 has three statement lines and a money row.
const char Accounts[] =
    "CREATE TABLE \"帐户_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "户名 TEXT, 备注 TEXT);\n"
    "INSERT INTO \"帐户_B01\" (indexID, 户名, 备注) WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL "
    "SELECT x + 1 FROM n WHERE x < 5) SELECT x, '户' || x, 'r' || x FROM n;\n"
    "CREATE TABLE \"帐户明细_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "摘要 TEXT);\n"
    "INSERT INTO \"帐户明细_B01\" (indexID, 摘要) VALUES (3, 'a'), (3, 'b'), (5, 'c'), "
    "(3, 'd');\n"
    "CREATE TABLE T_MoneyConfig (ID INTEGER PRIMARY KEY AUTOINCREMENT, F_BankCode TEXT, "
    "indexID INTEGER, 月费 CURRENCY);\n"
    "INSERT INTO T_MoneyConfig (F_BankCode, indexID, 月费) VALUES ('B01', 3, 12);\n";

// Three counts in one query. Deleting account 3 takes its account row, its three lines and its
// money row: 5/4/1 → 4/1/0.
QString counts()
{
    return TestDb::stored("SELECT (SELECT count(*) FROM \"帐户_B01\") || '/' || "
                          "(SELECT count(*) FROM \"帐户明细_B01\") || '/' || "
                          "(SELECT count(*) FROM T_MoneyConfig)")
        .toString();
}

// Looks the button up by object name. A missing name gives nullptr, and the test using it crashes.
QToolButton *button(AccountListWindow *form, const char *name)
{
    return form->findChild<QToolButton *>(QLatin1String(name));
}
} // namespace

class UndoWindowTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Fixture> m_fixture;
    std::unique_ptr<AccountListWindow> m_form;

    // The grab renders the grid's viewport at once, so the test goes on with the grid painted
    // after the move.
    void select(int row)
    {
        m_form->setCurrentRow(row);
        m_form->grid()->viewport()->grab();
    }

private slots:
    void init();
    void cleanup();
    void delete_undoneAndRedoneByButtonAndKeys();
    void newCopyAndEdit_undoneStepByStep();
    void paste_undoneAsOneStep();
    void undo_refusedSaysWhyAndChangesNothing();
    void history_showsTheAccountsChanges();
};

void UndoWindowTest::init()
{
    m_fixture = std::make_unique<Fixture>();
    m_fixture->writeAccounts(Accounts);
    m_fixture->connect();
    // The list is shared by the whole session, so steps left by an earlier test would enable Undo
    // here.
    UndoList::session().clear();
    Messages::setApplicationTitle(QStringLiteral("标题"));
    m_form = std::make_unique<AccountListWindow>(Bank{"银行B01", "B01"});
    m_form->show();
    // The window must be exposed before grid keys and focus are used.
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void UndoWindowTest::cleanup()
{
    m_form.reset();
    UndoList::session().clear();
    m_fixture.reset();
}

void UndoWindowTest::delete_undoneAndRedoneByButtonAndKeys()
{
    MessageCatcher catcher(QMessageBox::Ok);
    QVERIFY(!button(m_form.get(), "UndoButton")->isEnabled());
    // Row 2 is account 3, the one with lines and a money row.
    select(2);
    button(m_form.get(), "DeleteButton")->click();
    // The delete question tells the user the delete can be undone.
    QVERIFY2(catcher.boxes().first().informativeText.contains(QStringLiteral("撤销")),
             qPrintable(catcher.boxes().first().informativeText));
    QCOMPARE(counts(), QStringLiteral("4/1/0"));
    QVERIFY(button(m_form.get(), "UndoButton")->isEnabled());

    // One undo brings back the account, all three of its lines and its money row. The model
    // reloads to 5 rows.
    button(m_form.get(), "UndoButton")->click();
    QCOMPARE(counts(), QStringLiteral("5/4/1"));
    QCOMPARE(m_form->accountModel()->recordCount(), 5);
    QCOMPARE(TestDb::stored("SELECT 户名 FROM \"帐户_B01\" WHERE indexID = 3").toString(),
             QStringLiteral("户3"));
    button(m_form.get(), "RedoButton")->click();
    QCOMPARE(counts(), QStringLiteral("4/1/0"));
    // The keys, with no editor open.
    m_form->grid()->setFocus();
    // Ctrl+Z and Ctrl+Y on the grid do the same as the buttons, because no cell editor is open to
    // take the keys.
    QTest::keyClick(m_form->grid(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(counts(), QStringLiteral("5/4/1"));
    QTest::keyClick(m_form->grid(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(counts(), QStringLiteral("4/1/0"));
    QCOMPARE(catcher.boxes().size(), 1); // the question only
}

void UndoWindowTest::newCopyAndEdit_undoneStepByStep()
{
    MessageCatcher catcher(QMessageBox::Ok);
    AccountTableModel *model = m_form->accountModel();
    // Account 1's name change becomes the first step once it is posted.
    select(0);
    QVERIFY(model->setData(model->index(0, model->fieldIndex("户名")), "改过"));
    select(2); // moving on posts the edit
    QVERIFY(!model->hasPending());
    // The copy of account 3 is the second step. It duplicates its three lines and its money row:
    // 5/4/1 → 6/7/2.
    button(m_form.get(), "CopyButton")->click();
    QCOMPARE(counts(), QStringLiteral("6/7/2"));
    // A pending edit is dropped by the undo, as Esc drops it.
    select(1);
    // Left pending, not posted, so it is not a step of its own.
    QVERIFY(model->setData(model->index(1, model->fieldIndex("备注")), "未保存"));

    // This first undo drops the pending 备注 and undoes the copy. Account 2 keeps r2 in the table.
    button(m_form.get(), "UndoButton")->click();
    QCOMPARE(counts(), QStringLiteral("5/4/1"));
    QVERIFY(!model->hasPending());
    QCOMPARE(TestDb::stored("SELECT 备注 FROM \"帐户_B01\" WHERE indexID = 2").toString(),
             QStringLiteral("r2"));
    // The second undo restores 户1 in the table and in the model row. Nothing is left to undo.
    button(m_form.get(), "UndoButton")->click();
    QCOMPARE(TestDb::stored("SELECT 户名 FROM \"帐户_B01\" WHERE indexID = 1").toString(),
             QStringLiteral("户1"));
    QCOMPARE(model->text(model->rowOfKey(1), "户名"), QStringLiteral("户1"));
    QVERIFY(!button(m_form.get(), "UndoButton")->isEnabled());
    // Two redos replay the copy and the rename, in their first order.
    button(m_form.get(), "RedoButton")->click();
    button(m_form.get(), "RedoButton")->click();
    QCOMPARE(counts(), QStringLiteral("6/7/2"));
    QCOMPARE(TestDb::stored("SELECT 户名 FROM \"帐户_B01\" WHERE indexID = 1").toString(),
             QStringLiteral("改过"));
    QVERIFY(catcher.boxes().isEmpty());
}

void UndoWindowTest::paste_undoneAsOneStep()
{
    MessageCatcher catcher(QMessageBox::Ok);
    AccountGrid *grid = m_form->grid();
    AccountTableModel *model = m_form->accountModel();
    select(1);
    grid->setCurrentIndex(model->index(1, model->fieldIndex("户名")));
    // Two lines of two cells, pasted from 户名 on row 1, fill 户名 and 备注 of accounts 2 and 3.
    QApplication::clipboard()->setText(QStringLiteral("贴一\t注一\n贴二\t注二"));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(
        TestDb::rows("SELECT 户名, 备注 FROM \"帐户_B01\" WHERE indexID IN (2, 3) ORDER BY ID"),
        QStringList({"贴一|注一", "贴二|注二"}));
    // The whole paste is a single step labelled 粘贴.
    QCOMPARE(UndoList::session().undoLabel("B01"), QStringLiteral("粘贴"));

    // One undo restores both accounts, and Undo is then disabled.
    button(m_form.get(), "UndoButton")->click();
    QCOMPARE(
        TestDb::rows("SELECT 户名, 备注 FROM \"帐户_B01\" WHERE indexID IN (2, 3) ORDER BY ID"),
        QStringList({"户2|r2", "户3|r3"}));
    QVERIFY(!button(m_form.get(), "UndoButton")->isEnabled());
    button(m_form.get(), "RedoButton")->click();
    QCOMPARE(
        TestDb::rows("SELECT 户名, 备注 FROM \"帐户_B01\" WHERE indexID IN (2, 3) ORDER BY ID"),
        QStringList({"贴一|注一", "贴二|注二"}));
    QVERIFY2(catcher.texts().isEmpty(), qPrintable(catcher.texts().join('\n')));
}

void UndoWindowTest::undo_refusedSaysWhyAndChangesNothing()
{
    MessageCatcher catcher(QMessageBox::Ok);
    // Row 4 is account 5. Its one line goes with it: 5/4/1 → 4/3/1.
    select(4);
    button(m_form.get(), "DeleteButton")->click();
    QCOMPARE(counts(), QStringLiteral("4/3/1"));
    // Another clerk's new account takes number 5 meanwhile.
    AccountRecords(Connection::accountsName(), QStringLiteral("B01")).createAccount();
    // Only the box raised by the undo is kept for the checks.
    catcher.clear();
    button(m_form.get(), "UndoButton")->click();
    QCOMPARE(catcher.boxes().size(), 1);
    QVERIFY2(catcher.boxes().first().text.contains(QStringLiteral("没有撤销")),
             qPrintable(catcher.boxes().first().text));
    // The undo changed nothing. 4/3/1 became 5/3/2 only through the other account and its money
    // row made by createAccount.
    QCOMPARE(counts(), QStringLiteral("5/3/2"));
}

void UndoWindowTest::history_showsTheAccountsChanges()
{
    AccountTableModel *model = m_form->accountModel();
    select(2);
    QVERIFY(model->setData(model->index(2, model->fieldIndex("户名")), "新名"));
    // Posting records the change for the history.
    model->post();
    int rows = -1;
    QString firstField;
    // trigger opens the dialog modally and blocks. This zero-delay timer runs inside the dialog's
    // event loop, reads its grid, and rejects it. With no dialog, rows stays -1 and the check
    // fails.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto *grid = dialog->findChild<QTableView *>(QStringLiteral("HistoryGrid"));
        rows = grid->model()->rowCount();
        firstField = grid->model()->index(0, 5).data().toString();
        dialog->reject();
    });
    // Returns only after the timer has closed the dialog, so rows and firstField are set by then.
    m_form->findChild<QAction *>(QStringLiteral("HistoryItem"))->trigger();
    QCOMPARE(rows, 1);
    QCOMPARE(firstField, QStringLiteral("户名"));
}

VELMORA_WINDOW_TEST_MAIN(UndoWindowTest)
#include "tst_undowindow.moc"
