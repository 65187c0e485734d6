/*
 * Tests the pane under the account list that shows the current account's statement lines: which
 * lines it shows and their totals line, how it follows the current account, how adding, editing,
 * deleting and pasting reach the table, saving together with the account grid, the layout written
 * to the ini file, and the 明细 button. Each test starts from a fresh fixture that init builds from
 * Accounts and cleanup destroys. openWindow waits until the pane has read its first account, so a
 * test can check right away. Later account changes reach the pane asynchronously, which is why
 * those checks use QTRY. shownLines and totals read what the pane shows, and storedLines reads the
 * table itself, so most checks compare one with the other.
 */
#include "accounts/accountgrid.h"
#include "accounts/accountlistwindow.h"
#include "accounts/accountrowdelegate.h"
#include "accounts/statementpane.h"
#include "accounts/statementsplitter.h"
#include "accountwindow.h"
#include "fixture.h"
#include "messagecatcher.h"
#include "store/accounttablemodel.h"
#include "store/inifile.h"
#include "testdb.h"
#include "testmain.h"
#include "testschema.h"
#include "testwidgets.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {
// Four accounts; their lines interleaved in the table. Account 13 has none. 金额 refuses -1000
// and below, 户名 refuses '坏'. B02 has no account.
const char Accounts[] =
    "CREATE TABLE \"帐户_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "户名 TEXT CHECK (户名 <> '坏'), 余额 CURRENCY, 备注 TEXT);\n"
    "INSERT INTO \"帐户_B01\" (indexID, 户名, 余额) VALUES (11, '丁', 1), (12, '丙', 2), "
    "(13, '乙', 3), (14, '甲', 4);\n"
    "CREATE TABLE \"帐户明细_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "日期 DATETIME, 摘要 TEXT, 金额 CURRENCY CHECK (金额 > -1000), 余额 CURRENCY);\n"
    "CREATE INDEX \"ix_lines\" ON \"帐户明细_B01\" (indexID);\n"
    "INSERT INTO \"帐户明细_B01\" (indexID, 日期, 摘要, 金额, 余额) VALUES "
    "(11, '2024-01-02T09:00:00', '11a', 1000.5, 1000.5), (12, NULL, '12a', 7, 7), "
    "(11, NULL, '11b', -0.5, 1000), (14, NULL, '14a', 1, 1), (11, NULL, '11c', 2500, 3500), "
    "(12, NULL, '12b', 3, 10);\n"
    "CREATE TABLE \"帐户_B02\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, 户名 "
    "TEXT);\n"
    "CREATE TABLE \"帐户明细_B02\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "摘要 TEXT);\n"
    "CREATE TABLE T_MoneyConfig (F_BankCode TEXT, indexID INTEGER);\n";

// Collects the 摘要 of every row of the pane's line model, in model order. A line whose 摘要 is NULL
// shows as an empty string, as the delete check later expects.
QStringList shownLines(const AccountListWindow *form)
{
    const AccountTableModel *lines = form->statements()->lineModel();
    QStringList texts;
    for (int row = 0; row < lines->rowCount(); ++row)
        texts << lines->text(row, "摘要");
    return texts;
}

QString totals(const AccountListWindow *form)
{
    return form->statements()->totalsLine()->text();
}

// Reads the lines straight from the table, ordered by ID so insertion order is kept. The default
// condition "1" matches every row. Each row comes back joined as "indexID|摘要|金额", with NULL for an
// empty value, for example "11|11b|-0.5". The condition is pasted into the SQL as is.
QStringList storedLines(const QString &where = "1")
{
    return TestDb::rows("SELECT indexID, 摘要, 金额 FROM \"帐户明细_B01\" WHERE " + where +
                        " ORDER BY ID");
}

// As the user edits a cell in place: F2, the text typed over the old one, Enter.
void typeInCell(AccountGrid *grid, const QString &text)
{
    // F2 opens the in-place editor on the grid's current cell.
    QTest::keyClick(grid, Qt::Key_F2);
    // The opened editor holds the focus, so it is found through focusWidget. If no line editor
    // opened, QVERIFY leaves only this helper, not the calling test.
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->selectAll();
    editor->insert(text); // as typed: the editor counts it as changed
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!grid->isEditing()); // the delegate closes it from the event loop
}

void click(const AccountListWindow *form, const char *button)
{
    // Finds the tool button by its object name and clicks it at once, without going through mouse
    // events.
    TestWidgets::button(form, button)->click();
}
} // namespace

class StatementLinesTest : public QObject
{
    Q_OBJECT

private:
    // Built anew in each init and dropped in cleanup, so every test function has its own database
    // and directory.
    std::unique_ptr<Fixture> m_fixture;

    // The layout file lives under the Config directory that init creates; the layout test reads
    // and rewrites it between two windows.
    QString layoutPath() const { return m_fixture->path("Config/B01BasicInfo.ini"); }

    // catchUp makes the pane finish reading the first account before the window is returned.
    // Without it, the first shownLines call could still see an empty model.
    static std::unique_ptr<AccountListWindow> openWindow(const QString &code = "B01")
    {
        auto form = AccountWindow::open(code);
        form->statements()->catchUp();
        return form;
    }

private slots:
    void init();
    void cleanup();

    void lines_followTheCurrentAccount();
    void lines_keysHeldDownReadOnce();
    void lines_unreadableTableGreysTheGridWithoutBox();
    void lines_addEditDeleteReachTheTable();
    void lines_deleteNamesTheLineAndCanBeCancelled();
    void save_postsBothPendingRowsInOneTransaction();
    void paste_blockAllOrNothing_data();
    void paste_blockAllOrNothing();
    void paste_breaksRefusedInOneLineEditor();
    void layout_roundTripsAndSurvivesRewriteOfAccountGrid();
    void detail_reopensShutPaneAndFocusesLines();
};

void StatementLinesTest::init()
{
    // Fresh directory and database for this test; the account script is written before connect
    // opens it.
    m_fixture = std::make_unique<Fixture>();
    m_fixture->writeAccounts(Accounts);
    // The layout file is written into Config when a window closes, so the directory must exist
    // beforehand.
    QDir(m_fixture->dir()).mkpath("Config");
    m_fixture->connect();
    // The C locale fixes the money format the tests expect, grouping with ',' and decimals with
    // '.', as in "3,500.00".
    QLocale::setDefault(QLocale::c());
    Messages::setApplicationTitle(QStringLiteral("标题"));
}

void StatementLinesTest::cleanup()
{
    // Destroying the fixture after every test keeps one test's edits out of the next.
    m_fixture.reset();
}

// The list opens on row 0, account 11 (丁). Rows 1, 2 and 3 are accounts 12, 13 and 14, in
// insertion order.
void StatementLinesTest::lines_followTheCurrentAccount()
{
    MessageCatcher catcher;
    auto form = openWindow();
    StatementPane *pane = form->statements();
    QCOMPARE(pane->grid()->objectName(), QStringLiteral("StatementGrid"));
    // The table holds the lines of all accounts interleaved, but only account 11's appear, in ID
    // order. Their 金额 add up to 1000.5 − 0.5 + 2500 = 3500.
    QCOMPARE(shownLines(form.get()), QStringList({"11a", "11b", "11c"}));
    // 余额 is a state: the closing line's (the dated one; lines without a date count as
    // earlier), never a sum of the running balances.
    QCOMPARE(totals(form.get()),
             QStringLiteral("共 3 条明细　金额合计：3,500.00　期末余额：1,000.50"));
    // Columns as in the account grid: keys hidden, money in the currency format.
    QCOMPARE(AccountWindow::shownTitles(pane->grid()),
             QStringList({"日期", "摘要", "金额", "余额"}));
    QCOMPARE(pane->grid()->rowDelegate()->cellText(pane->grid()->model()->index(0, 4)),
             QStringLiteral("1,000.50"));

    // Row 1 is account 12: 7 + 3 = 10. Neither of its lines has a date, and the expected closing
    // balance of 10.00 is 12b's, the later line.
    form->setCurrentRow(1);
    QTRY_COMPARE(shownLines(form.get()), QStringList({"12a", "12b"}));
    QTRY_COMPARE(totals(form.get()),
                 QStringLiteral("共 2 条明细　金额合计：10.00　期末余额：10.00"));
    // Row 2 is account 13, which has no lines. Its totals line then has no 期末余额 part at all.
    form->setCurrentRow(2);
    // The next check is a plain QCOMPARE with no retry, so the read must finish first.
    QTRY_VERIFY(pane->isCaughtUp());
    QCOMPARE(shownLines(form.get()), QStringList());
    QTRY_COMPARE(totals(form.get()), QStringLiteral("共 0 条明细　金额合计：0.00"));

    // Sorted by 户名 the list turns over; the account, and so its lines, stay current.
    form->setCurrentRow(1);
    // Two clicks on the 户名 header sort it descending, 甲乙丙丁. Account 12 (丙), current at row 1,
    // moves to row 2, and its lines stay shown.
    const int name = form->accountModel()->fieldIndex("户名");
    form->grid()->horizontalHeader()->sectionClicked(name);
    form->grid()->horizontalHeader()->sectionClicked(name); // descending: 甲乙丙丁
    QCOMPARE(form->currentRow(), 2);
    QTRY_COMPARE(shownLines(form.get()), QStringList({"12a", "12b"}));
    QTest::keyClick(form->grid(), Qt::Key_Down); // 丁, account 11
    QTRY_COMPARE(shownLines(form.get()), QStringList({"11a", "11b", "11c"}));

    // A copy brings its lines along and shows them; a new account has none.
    click(form.get(), "CopyButton");
    // The copy gets the next number, 15, and it shows the copied lines of account 11. The new
    // account after it gets 16 and shows no lines.
    QTRY_COMPARE(pane->shownAccount(), QStringLiteral("15"));
    QCOMPARE(shownLines(form.get()), QStringList({"11a", "11b", "11c"}));
    click(form.get(), "NewButton");
    QTRY_COMPARE(pane->shownAccount(), QStringLiteral("16"));
    QCOMPARE(shownLines(form.get()), QStringList());
    // The deleted account's place goes to the next one, and the lines with it.
    form->setCurrentRow(0); // 甲, account 14
    // After sorting, row 0 is 甲, account 14, with its one line.
    QTRY_COMPARE(shownLines(form.get()), QStringList({"14a"}));
    click(form.get(), "DeleteButton");
    // Deleting row 0 makes the account now at row 0 current. In descending order that is 乙,
    // account 13, which has no lines.
    QTRY_COMPARE(pane->shownAccount(), form->accountModel()->text(0, "indexID"));
    QCOMPARE(pane->shownAccount(), QStringLiteral("13"));
    QCOMPARE(shownLines(form.get()), QStringList());
    // The delete question was the only message: the copy and the new account raised none.
    QCOMPARE(catcher.texts(), QStringList({"是否删除所选用户，删除后不恢复！"}));
}

void StatementLinesTest::lines_keysHeldDownReadOnce()
{
    MessageCatcher catcher;
    auto form = openWindow();
    // Counts reloads through rowsRemoved: each reload drops the previous account's rows. A final
    // count of 1 means accounts 12 and 13 were passed over unread.
    QSignalSpy reads(form->statements()->lineModel(), &QAbstractItemModel::rowsRemoved);
    // Keys that pile up while the program is busy: the list moves once per key, the lines are
    // read once, for the account the keys stop on.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::postEvent(form->grid(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Down,
                                                                Qt::NoModifier, QString(), true));
    // Three Down presses from row 0 end on row 3, account 14.
    QTRY_COMPARE(form->currentRow(), 3);
    QTRY_VERIFY(form->statements()->isCaughtUp());
    QCOMPARE(shownLines(form.get()), QStringList({"14a"}));
    QCOMPARE(reads.count(), 1);
}

void StatementLinesTest::lines_unreadableTableGreysTheGridWithoutBox()
{
    MessageCatcher catcher;
    auto form = openWindow();
    // With the lines table renamed, the next read of lines fails.
    TestDb::exec("ALTER TABLE \"帐户明细_B01\" RENAME TO moved");
    form->setCurrentRow(1);
    // The failure is reported in the totals label, the grid is disabled, and, as checked at the
    // end, no message box appears.
    QTRY_VERIFY(totals(form.get()).startsWith("明细无法读取："));
    QVERIFY(!form->statements()->grid()->isEnabled());
    TestDb::exec("ALTER TABLE moved RENAME TO \"帐户明细_B01\"");
    // Once the table is back, moving to account 14 reads again and enables the grid.
    form->setCurrentRow(3);
    QTRY_COMPARE(shownLines(form.get()), QStringList({"14a"}));
    QVERIFY(form->statements()->grid()->isEnabled());
    QTRY_VERIFY(totals(form.get()).startsWith("共 1 条明细"));
    QVERIFY(catcher.boxes().isEmpty());
}

void StatementLinesTest::lines_addEditDeleteReachTheTable()
{
    MessageCatcher catcher;
    auto form = openWindow();
    StatementPane *pane = form->statements();
    AccountGrid *lines = pane->grid();
    // 明细 gives the line grid the focus, so the keys below go to it.
    click(form.get(), "DetailButton");
    QCOMPARE(QApplication::focusWidget(), lines);

    // Insert adds a line of this account and makes it current, at its first column: typing
    // starts there, whatever column was current before.
    lines->setCurrentIndex(lines->model()->index(0, pane->lineModel()->fieldIndex("余额")));
    // Insert stores the new line at once, holding only indexID 11. It is therefore found by the
    // stored-lines query while the other fields are still NULL.
    QTest::keyClick(lines, Qt::Key_Insert);
    QCOMPARE(storedLines("摘要 IS NULL"), QStringList({"11|NULL|NULL"}));
    QCOMPARE(shownLines(form.get()).size(), 4);
    QCOMPARE(lines->currentRow(), 3);
    QCOMPARE(lines->currentIndex().column(), pane->lineModel()->fieldIndex("日期"));
    QTRY_VERIFY(totals(form.get()).startsWith("共 4 条明细"));

    // Typed in place; the line goes to the table when the current line moves.
    const int summary = pane->lineModel()->fieldIndex("摘要");
    lines->setCurrentIndex(lines->model()->index(3, summary));
    typeInCell(lines, "新");
    QVERIFY(pane->lineModel()->hasPending());
    QCOMPARE(storedLines("摘要 = '新'"), QStringList());
    // A second cell on the same line is also held pending.
    lines->setCurrentIndex(lines->model()->index(3, pane->lineModel()->fieldIndex("金额")));
    typeInCell(lines, "12.5");
    // Moving to another line posts the pending line. It gets ID 7 because the script inserted six
    // lines before it.
    QTest::keyClick(lines, Qt::Key_Up);
    QVERIFY(!pane->lineModel()->hasPending());
    QCOMPARE(storedLines("ID = 7"), QStringList({"11|新|12.5"}));
    QTRY_COMPARE(totals(form.get()),
                 QStringLiteral("共 4 条明细　金额合计：3,512.50　期末余额：1,000.50"));

    // The popup menu's 新增明细 and 删除明细; the other accounts' lines stay.
    auto *menu = pane->menu();
    // Separators are skipped, so only the menu's three command texts are compared.
    QStringList items;
    for (QAction *action : menu->actions())
        if (!action->isSeparator())
            items << action->text();
    QCOMPARE(items, QStringList({"新增明细", "删除明细", "打印本帐户及明细"}));
    // The first action, 新增明细, adds a fifth line to account 11.
    menu->actions().at(0)->trigger();
    QCOMPARE(storedLines("indexID = 11").size(), 5);
    // Row 0 is 11a, so the second action, 删除明细, removes it after its question is answered Ok.
    lines->setCurrentRow(0);
    menu->actions().at(1)->trigger();
    QCOMPARE(storedLines("indexID = 11"),
             QStringList({"11|11b|-0.5", "11|11c|2500", "11|新|12.5", "11|NULL|NULL"}));
    // Accounts 12 and 14 keep their three lines (12a, 14a, 12b).
    QCOMPARE(storedLines("indexID <> 11").size(), 3);
    QCOMPARE(shownLines(form.get()), QStringList({"11b", "11c", "新", ""}));
    QCOMPARE(lines->currentRow(), 0);
    // The last line now is the new one, which has no balance yet.
    QTRY_COMPARE(totals(form.get()), QStringLiteral("共 4 条明细　金额合计：2,512.00"));
    QCOMPARE(catcher.texts(), QStringList({"是否删除所选明细，删除后不恢复！"}));
}

void StatementLinesTest::lines_deleteNamesTheLineAndCanBeCancelled()
{
    // Answers every question with Cancel, so the delete is asked but never carried out.
    MessageCatcher catcher(QMessageBox::Cancel);
    auto form = openWindow();
    AccountGrid *lines = form->statements()->grid();
    click(form.get(), "DetailButton");
    QTest::keyClick(lines, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(catcher.boxes().size(), 1);
    QCOMPARE(catcher.boxes().first().informativeText,
             QStringLiteral("将删除：第 1 条（2024-01-02 09:00:00 11a 1,000.50）。"));
    // Cancelled: all six lines are still stored.
    QCOMPARE(storedLines().size(), 6);

    // Nothing to delete, and no account to add a line to.
    auto empty = openWindow("B02");
    // B02 has no accounts, so 明细 and Insert both answer 请选择对象用户！, and no line is added.
    click(empty.get(), "DetailButton");
    QCOMPARE(catcher.texts().last(), QStringLiteral("请选择对象用户！"));
    QTest::keyClick(empty->statements()->grid(), Qt::Key_Insert);
    QCOMPARE(catcher.texts().last(), QStringLiteral("请选择对象用户！"));
    QCOMPARE(TestDb::stored("SELECT count(*) FROM \"帐户明细_B02\"").toInt(), 0);
}

void StatementLinesTest::paste_blockAllOrNothing_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("from"); // the current cell of line 0 (11a)
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("refused"); // the start of the message; empty: written

    // The lines as the script stored them. Each refused paste must leave all three exactly so.
    const QStringList before{"11|11a|1000.5", "11|11b|-0.5", "11|11c|2500"};
    QTest::newRow("block as the grid copies it")
        << "粘1\t1,234.50\n\"带\t制表\"\t-3\n"
        << "摘要" << QStringList({"11|粘1|1234.5", "11|带\t制表|-3", "11|11c|2500"}) << "";
    // The second line's 十元 is no amount, so not even the valid first line is written.
    QTest::newRow("money refused by its editor's rule")
        << "粘1\t5\n粘2\t十元"
        << "摘要" << before << "第 2 行“金额”不能填“十元”";
    // -5000 breaks the table's CHECK (金额 > -1000). The whole block is rolled back, including 粘1.
    QTest::newRow("refused by the table") << "粘1\t5\n粘2\t-5000"
                                          << "摘要" << before << "数据库拒绝了这个值";
    QTest::newRow("more lines than below")
        << "a\nb\nc\nd"
        << "摘要" << before << "粘贴的内容有 4 行，从当前行往下只有 3 行";
    // From 摘要, the shown columns to the right are 摘要, 金额 and 余额: three against four pasted. 日期
    // lies to the left and does not count.
    QTest::newRow("more columns than to the right")
        << "a\t1\t2\t3"
        << "摘要" << before << "粘贴的内容有 4 列，从当前列往右只有 3 列";
}

void StatementLinesTest::paste_blockAllOrNothing()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, from);
    QFETCH(QStringList, lines);
    QFETCH(QString, refused);
    MessageCatcher catcher;
    auto form = openWindow();
    AccountGrid *grid = form->statements()->grid();
    grid->setCurrentIndex(
        grid->model()->index(0, form->statements()->lineModel()->fieldIndex(from)));
    QApplication::clipboard()->setText(clipboard);
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(storedLines("indexID = 11"), lines);
    if (refused.isEmpty()) {
        QCOMPARE(catcher.texts(), QStringList());
        // Only the block that succeeds has a second line to check. That line shows the quoted cell
        // with its tab.
        QCOMPARE(shownLines(form.get()).value(1), QStringLiteral("带\t制表"));
    } else {
        QCOMPARE(catcher.texts().size(), 1);
        QVERIFY2(catcher.texts().first().startsWith(refused), qPrintable(catcher.texts().first()));
    }
}

// Pasting into an open cell editor, which holds one line of text, rather than into the grid.
void StatementLinesTest::paste_breaksRefusedInOneLineEditor()
{
    MessageCatcher catcher;
    auto form = openWindow();
    AccountGrid *grid = form->statements()->grid();
    grid->setCurrentIndex(
        grid->model()->index(0, form->statements()->lineModel()->fieldIndex("摘要")));
    QTest::keyClick(grid, Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    QApplication::clipboard()->setText("一\t二\n三");
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    // A clipboard with a tab or a line break is refused as a whole. The editor keeps 11a, and one
    // message explains why.
    QCOMPARE(editor->text(), QStringLiteral("11a"));
    QCOMPARE(catcher.texts().size(), 1);
    QVERIFY(catcher.texts().first().startsWith("粘贴的内容含有制表符或换行"));
    QApplication::clipboard()->setText("一二");
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    // Plain text is pasted in. The check is "contains" because the result depends on where the
    // editor's cursor or selection was.
    QVERIFY(editor->text().contains("一二"));
}

void StatementLinesTest::save_postsBothPendingRowsInOneTransaction()
{
    MessageCatcher catcher;
    auto form = openWindow();
    AccountTableModel *accounts = form->accountModel();
    AccountTableModel *lines = form->statements()->lineModel();
    // QVERIFY inside the lambda leaves only the lambda, so a refused setData still fails the test
    // but does not stop it.
    const auto edit = [](AccountTableModel *model, int row, const char *field, QVariant value) {
        QVERIFY(model->setData(model->index(row, model->fieldIndex(field)), value));
    };

    // The line refuses: neither row is stored, both stay pending.
    edit(accounts, 0, "户名", "新名");
    edit(lines, 1, "金额", -5000);
    // -5000 breaks the lines table's CHECK. The one save fails as a whole and shows a Critical
    // box.
    click(form.get(), "SaveButton");
    QCOMPARE(catcher.boxes().size(), 1);
    QCOMPARE(catcher.boxes().first().icon, QMessageBox::Critical);
    QVERIFY(accounts->hasPending());
    QVERIFY(lines->hasPending());
    QCOMPARE(TestDb::stored("SELECT 户名 FROM \"帐户_B01\" WHERE indexID = 11").toString(),
             QStringLiteral("丁"));
    QCOMPARE(storedLines("ID = 3"), QStringList({"11|11b|-0.5"}));

    // Corrected, both go.
    edit(lines, 1, "金额", -50);
    click(form.get(), "SaveButton");
    QCOMPARE(catcher.boxes().size(), 1);
    QVERIFY(!accounts->hasPending());
    QVERIFY(!lines->hasPending());
    QCOMPARE(TestDb::stored("SELECT 户名 FROM \"帐户_B01\" WHERE indexID = 11").toString(),
             QStringLiteral("新名"));
    QCOMPARE(storedLines("ID = 3"), QStringList({"11|11b|-50"}));
    QTRY_COMPARE(totals(form.get()),
                 QStringLiteral("共 3 条明细　金额合计：3,450.50　期末余额：1,000.50"));

    // A line left pending goes to the table when the window closes.
    edit(lines, 0, "摘要", "关时");
    click(form.get(), "ExitButton");
    QVERIFY(!form->isVisible());
    QCOMPARE(storedLines("ID = 1"), QStringList({"11|关时|1000.5"}));
}

void StatementLinesTest::layout_roundTripsAndSurvivesRewriteOfAccountGrid()
{
    MessageCatcher catcher;
    QList<int> sizes;
    {
        // First window: the line grid's layout and the splitter are changed, then written out by
        // Exit.
        auto form = openWindow();
        AccountGrid *lines = form->statements()->grid();
        QHeaderView *header = lines->horizontalHeader();
        const int summary = form->statements()->lineModel()->fieldIndex("摘要");
        // Moves 摘要 to the first visible place and makes it 177 wide.
        header->moveSection(header->visualIndex(summary), 0);
        header->resizeSection(summary, 177);
        auto *splitter = form->findChild<StatementSplitter *>("StatementSplitter");
        const int total = splitter->sizes().at(0) + splitter->sizes().at(1);
        // Gives the lines pane 150 and the rest to the upper part. The sizes actually taken are
        // read back for the later comparison.
        splitter->setSizes({total - 150, 150});
        sizes = splitter->sizes();
        click(form.get(), "ExitButton");
    }
    {
        // The line grid's entries go to the StatementGrid section, apart from the account grid's
        // TDBGridEh section.
        IniFile ini(layoutPath());
        QCOMPARE(ini.value("StatementGrid", "DBGridEh2.摘要").section(',', 0, 1),
                 QStringLiteral("0,177"));
        QCOMPARE(ini.value("StatementGrid", "DBGridEh2.ID").section(',', 3, 3),
                 QStringLiteral("0"));
        QCOMPARE(ini.value("Window", "StatementSplitter"),
                 QStringLiteral("%1,%2").arg(sizes.at(0)).arg(sizes.at(1)));
        QVERIFY(ini.contains("TDBGridEh", "DBGridEh1.户名"));
        // The Windows program erases and rewrites its grid's section at every close.
        ini.eraseSection("TDBGridEh");
        // Only the account grid's section is replaced. StatementGrid and Window are left as the
        // first window wrote them.
        ini.setValue("TDBGridEh", "DBGridEh1.户名", "1,90,0,1,0,7,0,0,1");
        ini.save();
    }
    // The first round reads the file as the other program left it. The second reads it after this
    // window's own write at Exit.
    for (int round = 0; round < 2; ++round) {
        auto form = openWindow();
        AccountGrid *lines = form->statements()->grid();
        const int summary = form->statements()->lineModel()->fieldIndex("摘要");
        QCOMPARE(AccountWindow::shownTitles(lines).first(), QStringLiteral("摘要"));
        QCOMPARE(lines->horizontalHeader()->sectionSize(summary), 177);
        QCOMPARE(form->findChild<StatementSplitter *>("StatementSplitter")->sizes(), sizes);
        click(form.get(), "ExitButton"); // our own rewrite keeps them as well
    }
    QVERIFY(catcher.boxes().isEmpty());
}

void StatementLinesTest::detail_reopensShutPaneAndFocusesLines()
{
    MessageCatcher catcher;
    auto form = openWindow();
    auto *splitter = form->findChild<StatementSplitter *>("StatementSplitter");
    QCOMPARE(splitter->widget(1), form->statements());
    // Widget 1 of the splitter is the lines pane. Giving it 0 shuts it.
    const int total = splitter->sizes().at(0) + splitter->sizes().at(1);
    splitter->setSizes({total, 0});
    QCOMPARE(splitter->sizes().at(1), 0);
    form->grid()->setFocus();
    click(form.get(), "DetailButton");
    // 明细 opens the shut pane to more than 100 and puts the focus on row 0 of the lines.
    QVERIFY(splitter->sizes().at(1) > 100);
    QCOMPARE(QApplication::focusWidget(), form->statements()->grid());
    QCOMPARE(form->statements()->grid()->currentRow(), 0);
    QVERIFY(catcher.boxes().isEmpty());
}

VELMORA_WINDOW_TEST_MAIN(StatementLinesTest)
#include "tst_statementlines.moc"
