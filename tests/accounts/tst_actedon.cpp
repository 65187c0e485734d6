// What the user sees in the account list is what the commands act on and what reaches the
// table: the highlighted row, the selected rows, the values typed and stored.
#include "accounts/accountgrid.h"
#include "accounts/accountlistwindow.h"
#include "accounts/fieldeditorpanel.h"
#include "accounts/nullabledatetimeedit.h"
#include "accountwindow.h"
#include "banks/bankdialog.h"
#include "fixture.h"
#include "messagecatcher.h"
#include "store/accounttablemodel.h"
#include "store/connection.h"
#include "testdb.h"
#include "testmain.h"
#include "widgets/messages.h"
#include "widgets/velmoraapplication.h"

#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {
// Fields: ID 0, indexID 1, 户名 2, 余额 3, 笔数 4, 开户日期 5, 开户 6, 已销户 7, 备注 8. 户名
// refuses '坏'. Account 11 has three statement lines, 13 one; B02 shares number 11 in the money
// rows.
const char Accounts[] =
    "CREATE TABLE \"帐户_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "户名 TEXT CHECK (户名 IS NULL OR 户名 <> '坏'), 余额 CURRENCY, 笔数 INTEGER, "
    "开户日期 DATETIME, 开户 DATE, 已销户 BOOLEAN, 备注 TEXT);\n"
    "INSERT INTO \"帐户_B01\" (indexID, 户名, 余额, 笔数, 开户日期, 已销户) VALUES "
    "(11, '甲', 1.5, 1, '2016-08-17T08:58:09.500', NULL), (12, '乙', 2, 2, NULL, 0), "
    "(13, '丙', 3, 3, NULL, 1), (14, '丁', 4, 4, NULL, 0), (15, '戊', 5, 5, NULL, 0);\n"
    "CREATE TABLE \"帐户明细_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "摘要 TEXT);\n"
    "INSERT INTO \"帐户明细_B01\" (indexID, 摘要) VALUES (11, 'a'), (11, 'b'), (11, 'c'), "
    "(13, 'd');\n"
    "CREATE TABLE T_MoneyConfig (F_BankCode TEXT, indexID INTEGER);\n"
    "INSERT INTO T_MoneyConfig VALUES ('B01', 11), ('B01', 12), ('B01', 13), ('B01', 14), "
    "('B01', 15), ('B02', 11);\n"
    "CREATE TABLE \"帐户_B02\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "户名 TEXT);\n"
    "INSERT INTO \"帐户_B02\" (indexID, 户名) VALUES (21, 'x'), (22, 'y'), (23, 'z');\n"
    "CREATE TABLE \"帐户明细_B02\" (indexID INTEGER);\n"
    "CREATE TABLE \"帐户_B03\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "户名 TEXT, 备注 TEXT);\n"
    "INSERT INTO \"帐户_B03\" (indexID, 户名, 备注) VALUES (31, '唯一', 'm');\n"
    "CREATE TABLE \"帐户明细_B03\" (indexID INTEGER);\n"
    "CREATE TABLE \"帐户_B05\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "户名 TEXT);\n"
    "INSERT INTO \"帐户_B05\" (indexID, 户名) WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL "
    "SELECT x + 1 FROM n WHERE x < 1500) SELECT x, '户' || x FROM n;\n"
    "CREATE TABLE \"帐户明细_B05\" (indexID INTEGER);\n"
    "INSERT INTO \"帐户明细_B05\" SELECT indexID FROM \"帐户_B05\" WHERE indexID % 3 = 0;\n"
    "INSERT INTO T_MoneyConfig SELECT 'B05', indexID FROM \"帐户_B05\";\n";

// The highlight colour that highlightedRows looks for. A pixel must match it exactly, so a change
// to how the grid paints its current row has to be made here too.
const QColor Sky(166, 202, 240);

// Reads the table itself through TestDb::stored rather than the model, so it shows only what was
// posted. The field is quoted as a column name and the number goes in unquoted: storedB01("户名",
// 11) runs SELECT "户名" FROM "帐户_B01" WHERE indexID=11 and gives 甲.
QVariant storedB01(const char *field, int number)
{
    return TestDb::stored(QStringLiteral("SELECT \"%1\" FROM \"帐户_B01\" WHERE indexID=%2")
                              .arg(QString::fromUtf8(field))
                              .arg(number));
}

// Lists a bank's indexID values in ascending order, joined by commas: "11,12,13,14,15" for the
// fixture's B01. On an empty table group_concat returns NULL, and its toString is an empty string,
// so "every row deleted" compares against "".
QString numbersLeft(const QString &bank = QStringLiteral("B01"))
{
    return TestDb::stored(
               QStringLiteral("SELECT group_concat(indexID, ',') FROM (SELECT indexID FROM "
                              "\"帐户_%1\" ORDER BY indexID)")
                   .arg(bank))
        .toString();
}

// Looks the tool button up by object name and clicks it. The result is used without a check, so
// the name must exist on the form.
void click(QWidget *form, const char *name)
{
    form->findChild<QToolButton *>(QLatin1String(name))->click();
}

// Maps a field name to its model column through fieldIndex, then to the cell's rectangle in
// viewport coordinates. highlightedRows treats a rectangle that is not valid as a row it cannot
// see.
QRect cellRect(const AccountGrid *grid, int row, const char *field)
{
    return grid->visualRect(
        grid->model()->index(row, grid->accountModel()->fieldIndex(QString::fromUtf8(field))));
}

// Clicks the centre of the cell on the viewport, which is the widget that receives the view's
// mouse events. The modifiers let a test Ctrl+click or Shift+click.
void clickCell(AccountGrid *grid, int row, const char *field, Qt::KeyboardModifiers keys = {})
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, keys, cellRect(grid, row, field).center());
}

// The rows painted in the highlight colour.
QList<int> highlightedRows(AccountGrid *grid)
{
    // Grabs the viewport once, then samples every row from that single image.
    const QImage image = grid->viewport()->grab().toImage();
    QList<int> rows;
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        const QRect rect = cellRect(grid, row, "笔数"); // not the framed current cell
        // Samples 3 pixels in from the cell's top-right corner, clear of its text and grid lines.
        // Rows whose rectangle is not valid are skipped.
        if (rect.isValid() && image.pixelColor(rect.right() - 3, rect.top() + 3) == Sky)
            rows << row;
    }
    return rows;
}

// Reads the indexID text at a view row from the model, so it follows the current sort order and
// not the insert order.
QString numberAt(const AccountListWindow *form, int row)
{
    return form->accountModel()->text(row, QStringLiteral("indexID"));
}

// Types text as an input method would hand it over, one character at a time.
void typeText(QWidget *widget, const QString &text)
{
    // Each character goes out as a Key_unknown event carrying only its text. That is how Chinese
    // characters arrive, since they have no key code.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Opens the in-place editor of a cell in the grid's cell mode and types over its text.
QLineEdit *typeInCell(AccountGrid *grid, int row, const char *field, const QString &text)
{
    // A plain click puts the grid in cell mode and makes the cell current, so that F2 can open its
    // editor.
    clickCell(grid, row, field);
    QTest::keyClick(grid, Qt::Key_F2);
    // A click on the selected cell opens its editor by itself after the double-click time, and
    // F2 waits for that.
    if (!grid->isEditing() && !QTest::qWaitFor([grid] { return grid->isEditing(); }))
        return nullptr;
    // The editor is taken to be the widget that has focus. When that widget is not a QLineEdit,
    // the function returns null, and callers QVERIFY the result.
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    if (!editor)
        return nullptr;
    // Selects all first so the typed text replaces the cell's text. With empty text the cell keeps
    // what it shows.
    editor->selectAll();
    typeText(editor, text);
    return editor;
}

// Panel editors are named "FEdit" followed by the model column, so for B01 column 2, 户名, is
// "FEdit2". The function returns null when no editor has that name.
template <typename T> T *panelEditor(const QWidget *form, int field)
{
    return form->findChild<T *>(QStringLiteral("FEdit%1").arg(field));
}

// Focus and select-all come first, so the characters replace the editor's whole text.
void typeInPanel(QLineEdit *editor, const QString &text)
{
    editor->setFocus();
    editor->selectAll();
    typeText(editor, text);
}
} // namespace

class ActedOnTest : public QObject
{
    Q_OBJECT

private:
    // A new fixture is built in init and dropped in cleanup. Every test function and every data
    // row therefore starts from the Accounts script.
    std::unique_ptr<Fixture> m_fixture;

private slots:
    void init();
    void cleanup();

    void commands_actOnTheHighlightedRow_data();
    void commands_actOnTheHighlightedRow();
    void copy_withSeveralRowsSelectedCopiesTheCurrentOne();
    void delete_everySelectedRowInOneTransaction_data();
    void delete_everySelectedRowInOneTransaction();
    void delete_promptNamesWhatGoesAndEnterCancels();
    void delete_manyRowsCountedWithProgress();
    void delete_lastAccountLeavesThePanelBlank();
    void save_postsAtOnceOrStaysInEditMode_data();
    void save_postsAtOnceOrStaysInEditMode();
    void esc_neverClosesAndBacksOutStepByStep();
    void grid_untouchedEditorsWriteNothingAndBoxesToggleOnce();
    void typedValues_takenOrRefusedByName_data();
    void typedValues_takenOrRefusedByName();
    void find_postsThePendingRowFirst();
};

void ActedOnTest::init()
{
    // Order matters. The accounts are written first, then the Config folder the window reads and
    // writes is made, and only then is the connection opened. The C locale keeps "1,234.5" grouped
    // with commas, and the title is what message boxes carry.
    m_fixture = std::make_unique<Fixture>();
    m_fixture->writeAccounts(Accounts);
    QDir(m_fixture->dir()).mkpath("Config");
    m_fixture->connect();
    QLocale::setDefault(QLocale::c());
    Messages::setApplicationTitle(QStringLiteral("标题"));
}

void ActedOnTest::cleanup()
{
    m_fixture.reset();
}

void ActedOnTest::commands_actOnTheHighlightedRow_data()
{
    // Nine ways of reaching a row, each crossed with both commands, give 18 rows.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("command");
    const QStringList ways{"window opened", "click",  "arrow keys",
                           "find",          "sort",   "new account",
                           "copy",          "delete", "after another bank's window"};
    for (const QString &way : ways) {
        for (const char *command : {"复制", "删除"})
            QTest::addRow("%s, then %s", qPrintable(way), command) << way << command;
    }
}

void ActedOnTest::commands_actOnTheHighlightedRow()
{
    // Puts the grid on a row in one of the listed ways. It then checks that exactly one row is
    // painted highlighted, that this row is the current one and that its indexID is the form's
    // current account number. Finally it runs the command and checks the table changed for that
    // number only.
    QFETCH(QString, how);
    QFETCH(QString, command);
    MessageCatcher catcher(QMessageBox::Ok);
    // A B02 window is clicked on row 2 and closed first, so the B01 window must not take over that
    // row.
    if (how == "after another bank's window") {
        auto other = AccountWindow::open("B02");
        clickCell(other->grid(), 2, "户名");
        other->close();
    }
    auto form = AccountWindow::open("B01");
    AccountGrid *grid = form->grid();
    AccountTableModel *model = form->accountModel();
    if (how == "click") {
        // Row 3 is 丁, number 14.
        clickCell(grid, 3, "户名");
    } else if (how == "arrow keys") {
        // Two Down presses move from the first row to row 2, number 13.
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Down);
    } else if (how == "find") {
        QVERIFY(grid->findNext(QStringLiteral("丁")));
    } else if (how == "sort") {
        clickCell(grid, 1, "户名"); // 乙, which the sort moves
        model->sort(model->fieldIndex("户名"), Qt::DescendingOrder);
    } else if (how == "new account") {
        // New followed by Save adds an account, and that new account is the row the command must
        // act on.
        click(form.get(), "NewButton");
        click(form.get(), "SaveButton");
    } else if (how == "copy") {
        clickCell(grid, 2, "户名");
        click(form.get(), "CopyButton");
    } else if (how == "delete") {
        clickCell(grid, 1, "户名");
        click(form.get(), "DeleteButton");
    }
    QVERIFY(catcher.boxes().size() <= 1); // at most the delete question
    // Clears the boxes from the setup, so the counts below cover only the command under test.
    catcher.clear();

    const QList<int> highlighted = highlightedRows(grid);
    QCOMPARE(highlighted, QList<int>{grid->currentRow()});
    const QString number = numberAt(form.get(), highlighted.first());
    QVERIFY(!number.isEmpty());
    QCOMPARE(form->currentAccountNumber(), number);
    const QString before = numbersLeft();

    click(form.get(), command == "复制" ? "CopyButton" : "DeleteButton");
    if (command == "复制") {
        QCOMPARE(catcher.boxes().size(), 0);
        const QString copy = form->currentAccountNumber(); // the copy is made current
        // The copy gets the next number, for example 16 after 11–15. Being the largest, it sorts
        // last in numbersLeft, and it carries the same 户名 as the row it came from.
        QCOMPARE(numbersLeft(), before + "," + copy);
        QCOMPARE(storedB01("户名", copy.toInt()), storedB01("户名", number.toInt()));
    } else {
        // The one box is the delete question, which the catcher answers with Ok. Only the
        // highlighted number leaves the list.
        QCOMPARE(catcher.boxes().size(), 1);
        QStringList left = before.split(',');
        left.removeOne(number);
        QCOMPARE(numbersLeft(), left.join(','));
    }
}

void ActedOnTest::copy_withSeveralRowsSelectedCopiesTheCurrentOne()
{
    MessageCatcher catcher;
    auto form = AccountWindow::open("B01");
    AccountGrid *grid = form->grid();
    // Ctrl+click row 3, then row 2. Both rows are selected, and the current row is the one clicked
    // last, row 2, 丙, number 13.
    clickCell(grid, 3, "户名", Qt::ControlModifier);
    clickCell(grid, 2, "户名", Qt::ControlModifier);
    QCOMPARE(grid->selectedRows(), QList<int>({2, 3}));
    QCOMPARE(grid->currentRow(), 2);
    click(form.get(), "CopyButton");
    QCOMPARE(catcher.boxes().size(), 0);
    // Only the current row is copied, not both selected rows. The copy is number 16 and carries 丙.
    QCOMPARE(numbersLeft(), QStringLiteral("11,12,13,14,15,16"));
    QCOMPARE(storedB01("户名", 16).toString(), QStringLiteral("丙"));
}

void ActedOnTest::delete_everySelectedRowInOneTransaction_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<bool>("failing"); // the table refuses one of the rows
    QTest::addColumn<QString>("left");
    // The window opens on its first row, current but not selected; Shift reaches from it.
    QTest::newRow("Ctrl+click, multi-row mode") << "ctrl" << false << "11,12,14";
    QTest::newRow("Shift+click range") << "shift" << false << "15";
    QTest::newRow("cells of two rows, cell mode") << "cells" << false << "11,12,15";
    QTest::newRow("Ctrl+A in cell mode: every row") << "all" << false << "";
    QTest::newRow("one row refused: none goes") << "ctrl" << true << "11,12,13,14,15";
    QTest::newRow("nothing selected: the current row") << "none" << false << "12,13,14,15";
}

void ActedOnTest::delete_everySelectedRowInOneTransaction()
{
    QFETCH(QString, selection);
    QFETCH(bool, failing);
    QFETCH(QString, left);
    // The trigger aborts deleting account 13's statement line 'd'. Because every selected row and
    // its lines go in one transaction, the "ctrl" selection, which holds 13, must keep all five
    // accounts. The script runs on the database file before the window opens.
    if (failing) {
        Fixture::runScript(m_fixture->path("DATA/myDB.mdb"),
                           "CREATE TRIGGER t BEFORE DELETE ON \"帐户明细_B01\" WHEN "
                           "old.indexID = 13 BEGIN SELECT RAISE(ABORT, 'kept'); END");
    }
    MessageCatcher catcher(QMessageBox::Ok);
    auto form = AccountWindow::open("B01");
    AccountGrid *grid = form->grid();
    if (selection == "ctrl") {
        clickCell(grid, 2, "余额", Qt::ControlModifier);
        clickCell(grid, 4, "户名", Qt::ControlModifier);
    } else if (selection == "shift") {
        clickCell(grid, 3, "户名", Qt::ShiftModifier);
    } else if (selection == "cells") {
        clickCell(grid, 2, "户名");
        // Selects single cells in columns 3 and 4 (余额 and 笔数) of rows 2 and 3 on top of the
        // clicked cell. Deleting must turn these cells into their rows.
        grid->selectionModel()->select(grid->model()->index(2, 3), QItemSelectionModel::Select);
        grid->selectionModel()->select(grid->model()->index(3, 4), QItemSelectionModel::Select);
    } else if (selection == "all") {
        clickCell(grid, 1, "户名");
        QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
    }
    click(form.get(), "DeleteButton");
    // The delete question always comes, plus one more box when the table refuses the delete.
    QCOMPARE(catcher.boxes().size(), failing ? 2 : 1);
    QCOMPARE(catcher.boxes().first().text, QStringLiteral("是否删除所选用户，删除后不恢复！"));
    QCOMPARE(numbersLeft(), left);
    // The number of accounts left is the comma count plus one, and zero for "".
    QCOMPARE(form->accountModel()->recordCount(), left.isEmpty() ? 0 : left.count(',') + 1);
    // Nothing owned by an account that is gone stays behind; another bank's row stays.
    QCOMPARE(TestDb::stored("SELECT count(*) FROM \"帐户明细_B01\" WHERE indexID NOT IN "
                            "(SELECT indexID FROM \"帐户_B01\")")
                 .toInt(),
             0);
    // Money rows outside B05 start at six: five for B01 and one B02 row that also uses number 11.
    // That B02 row must stay even when B01's 11 goes. With "11,12,14" left, 3 + 1 = 4 rows remain.
    // When all rows are gone the NULL group_concat splits into one empty string, which matches 0 +
    // 1.
    QCOMPARE(
        TestDb::stored("SELECT group_concat(F_BankCode || indexID, ',') FROM T_MoneyConfig WHERE "
                       "F_BankCode <> 'B05'")
            .toString()
            .split(',')
            .size(),
        (left.isEmpty() ? 0 : left.count(',') + 1) + 1);
}

void ActedOnTest::delete_promptNamesWhatGoesAndEnterCancels()
{
    MessageCatcher catcher(QMessageBox::Cancel);
    auto form = AccountWindow::open("B01");
    AccountGrid *grid = form->grid();
    // The first delete has no selection, so it names the current row, 甲, with its 3 lines.
    click(form.get(), "DeleteButton");
    clickCell(grid, 0, "户名", Qt::ControlModifier);
    clickCell(grid, 2, "户名", Qt::ControlModifier);
    // Clicked in the order 0, 2, 1, yet the prompt lists the accounts in number order. The count
    // of lines is 3 + 0 + 1 = 4, because 12 has no lines and 13 has one.
    clickCell(grid, 1, "户名", Qt::ControlModifier);
    click(form.get(), "DeleteButton");
    QCOMPARE(catcher.boxes().size(), 2);
    QCOMPARE(catcher.boxes().at(0).informativeText,
             QStringLiteral("将删除：甲（编号 11），连同 3 "
                            "条明细。\n程序运行期间，可以用“撤销”把删除的用户恢复回来。"));
    QCOMPARE(catcher.boxes().at(1).informativeText,
             QStringLiteral("将删除：甲（编号 11）、乙（编号 12）、丙（编号 13），连同 4 "
                            "条明细。\n程序运行期间，可以用“撤销”把删除的用户恢复回来。"));

    // A real box: Enter takes its default button, which must be Cancel.
    Messages::setHook({});
    bool sawBox = false;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        sawBox = true;
        QVERIFY(box->defaultButton() == box->button(QMessageBox::Cancel));
        QTest::keyClick(box, Qt::Key_Return);
    });
    click(form.get(), "DeleteButton");
    // Shows the timer really ran. A QVERIFY inside the lambda only leaves the lambda.
    QVERIFY(sawBox);
    QCOMPARE(numbersLeft(), QStringLiteral("11,12,13,14,15"));
}

void ActedOnTest::delete_manyRowsCountedWithProgress()
{
    // Progress dialogs shown while the delete works.
    struct ProgressWatch : QObject
    {
        int shown = 0;
        bool eventFilter(QObject *object, QEvent *event) override
        {
            if (event->type() == QEvent::Show && qobject_cast<QProgressDialog *>(object))
                ++shown;
            return false;
        }
    } watch;
    qApp->installEventFilter(&watch);
    MessageCatcher catcher(QMessageBox::Ok);
    auto form = AccountWindow::open("B05");
    AccountGrid *grid = form->grid();
    // A plain click sets cell mode, where Ctrl+A selects every one of B05's 1,500 rows.
    clickCell(grid, 0, "户名");
    QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
    click(form.get(), "DeleteButton");
    qApp->removeEventFilter(&watch);
    QCOMPARE(catcher.boxes().size(), 1);
    // Every third number carries one statement line, so 1,500 accounts bring 500 lines. The C
    // locale groups 1,500 with a comma.
    QCOMPARE(catcher.boxes().first().informativeText,
             QStringLiteral("将删除所选的 1,500 个用户，连同 500 "
                            "条明细。\n程序运行期间，可以用“撤销”把删除的用户恢复回来。"));
    QVERIFY(watch.shown > 0);
    QCOMPARE(numbersLeft("B05"), QString());
    QCOMPARE(TestDb::stored("SELECT count(*) FROM \"帐户明细_B05\"").toInt(), 0);
    QCOMPARE(TestDb::stored("SELECT count(*) FROM T_MoneyConfig WHERE F_BankCode='B05'").toInt(),
             0);
}

void ActedOnTest::delete_lastAccountLeavesThePanelBlank()
{
    MessageCatcher catcher(QMessageBox::Ok);
    auto form = AccountWindow::open("B03");
    // B03 has a single account, and editor 2 is its 户名.
    auto *name = panelEditor<QLineEdit>(form.get(), 2);
    QCOMPARE(name->text(), QStringLiteral("唯一"));
    click(form.get(), "DeleteButton");
    QCOMPARE(form->accountModel()->recordCount(), 0);
    // With no records left, every line editor in the panel must be blank.
    for (QWidget *editor : form->fieldEditors()->editors()) {
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            QVERIFY2(line->text().isEmpty(), qPrintable(line->objectName()));
    }
    QVERIFY(form->currentAccountNumber().isEmpty());
}

void ActedOnTest::save_postsAtOnceOrStaysInEditMode_data()
{
    // One name the table takes, and '坏', which the 户名 CHECK refuses.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    QTest::newRow("taken: stored at once") << "新户名" << false;
    QTest::newRow("refused by the table: still editing") << "坏" << true;
}

void ActedOnTest::save_postsAtOnceOrStaysInEditMode()
{
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    MessageCatcher catcher;
    auto form = AccountWindow::open("B01");
    // ChangButton puts the panel into edit mode, and SaveButton then posts.
    click(form.get(), "ChangButton");
    auto *name = panelEditor<QLineEdit>(form.get(), 2);
    typeInPanel(name, typed);
    click(form.get(), "SaveButton");
    // Taken: the name is stored, no box appears and the panel leaves edit mode with its editors
    // disabled. Refused: one box appears, the stored 甲 stays, and the panel stays editable with
    // the typed text and the model's pending row.
    QCOMPARE(storedB01("户名", 11).toString(), refused ? QStringLiteral("甲") : typed);
    QCOMPARE(catcher.boxes().size(), refused ? 1 : 0);
    QCOMPARE(form->fieldEditors()->isEditing(), refused);
    QCOMPARE(name->isEnabled(), refused);
    QCOMPARE(name->text(), typed);
    QCOMPARE(form->accountModel()->hasPending(), refused);
}

void ActedOnTest::esc_neverClosesAndBacksOutStepByStep()
{
    MessageCatcher catcher;
    auto form = AccountWindow::open("B01");
    AccountGrid *grid = form->grid();
    AccountTableModel *model = form->accountModel();

    // First Esc: the in-place edit goes, the window stays.
    QLineEdit *cell = typeInCell(grid, 1, "户名", "丢掉");
    QVERIFY(cell);
    // Esc inside the cell editor throws the typed text away, takes nothing into the model and
    // leaves the window open.
    QTest::keyClick(cell, Qt::Key_Escape);
    QVERIFY(!grid->isEditing());
    QVERIFY(!model->hasPending());
    QVERIFY(form->isVisible());

    // An edit taken into the row: the next Esc drops it, and the grid shows the stored value.
    cell = typeInCell(grid, 1, "户名", "也丢掉");
    // Return takes the value into the model as a pending row, not yet posted to the table.
    QTest::keyClick(cell, Qt::Key_Return);
    QTRY_VERIFY(model->hasPending()); // the delegate takes Return's value once events run
    // With the editor closed, one Esc on the grid drops the pending row. A second Esc with nothing
    // to drop still leaves the window open.
    QTest::keyClick(grid, Qt::Key_Escape);
    QVERIFY(!model->hasPending());
    QCOMPARE(model->text(1, "户名"), QStringLiteral("乙"));
    QTest::keyClick(grid, Qt::Key_Escape);
    QVERIFY(form->isVisible());

    // In the panel, Esc restores that editor only.
    click(form.get(), "ChangButton");
    auto *name = panelEditor<QLineEdit>(form.get(), 2);
    typeInPanel(name, "不要了");
    // Esc in a panel editor puts back that editor's stored text, 乙, and nothing more. Closing
    // afterwards posts nothing.
    QTest::keyClick(name, Qt::Key_Escape);
    QCOMPARE(name->text(), QStringLiteral("乙"));
    QVERIFY(form->isVisible());
    form->close();
    QCOMPARE(storedB01("户名", 12).toString(), QStringLiteral("乙"));

    // The bank dialog stays open on Esc as well.
    BankDialog banks(QString(), std::nullopt);
    banks.show();
    QApplication::setActiveWindow(&banks);
    // Sends Esc to the dialog's focus widget, or to the dialog itself when nothing has focus.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &banks,
                    Qt::Key_Escape);
    QVERIFY(banks.isVisible());
}

void ActedOnTest::grid_untouchedEditorsWriteNothingAndBoxesToggleOnce()
{
    MessageCatcher catcher;
    auto form = AccountWindow::open("B01");
    AccountGrid *grid = form->grid();
    AccountTableModel *model = form->accountModel();

    // Opened and left: nothing pending, fractional seconds and NULL kept.
    QLineEdit *date = typeInCell(grid, 0, "开户日期", QString());
    // The editor of a DATETIME field is a NullableDateTimeEdit. It shows the stored "T" as a space
    // and keeps the .500 fraction.
    QVERIFY(qobject_cast<NullableDateTimeEdit *>(date));
    QCOMPARE(date->text(), QStringLiteral("2016-08-17 08:58:09.500"));
    // Return on text that was not changed must leave nothing pending, so the fraction and the NULL
    // are never rewritten.
    QTest::keyClick(date, Qt::Key_Return);
    QVERIFY(!model->hasPending());
    // Beside its box a click only makes the cell current.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      cellRect(grid, 0, "已销户").topLeft() + QPoint(3, 3));
    QTest::keyClick(grid, Qt::Key_F2);
    QVERIFY(!grid->isEditing()); // the painted box is the only box
    // Moving to another row would post any pending row. The values read back are still the stored
    // ones: the .500 fraction, and NULL rather than 0 for 已销户.
    clickCell(grid, 1, "户名");
    QVERIFY(!model->hasPending());
    QCOMPARE(storedB01("开户日期", 11).toString(), QStringLiteral("2016-08-17T08:58:09.500"));
    QVERIFY(storedB01("已销户", 11).isNull());

    // One click on the box, in the middle of its cell, turns it over; another turns it back.
    const QPoint indicator = cellRect(grid, 0, "已销户").center();
    // In the model, column 7 is 已销户. A click on NULL sets 1, moving rows posts it, and a second
    // click sets 0, which is checked in the model only.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, indicator);
    QCOMPARE(model->value(0, 7).toInt(), 1);
    clickCell(grid, 1, "户名");
    QCOMPARE(storedB01("已销户", 11).toInt(), 1);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, indicator);
    QCOMPARE(model->value(0, 7).toInt(), 0);
    QVERIFY(catcher.boxes().isEmpty());
}

void ActedOnTest::typedValues_takenOrRefusedByName_data()
{
    QTest::addColumn<bool>("inPanel");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    // An empty stored value means the text must be refused. Fourteen cases, each run in the grid
    // and in the panel, give 28 rows.
    QTest::addColumn<QString>("stored"); // empty: refused
    struct Case
    {
        const char *name, *field, *typed, *stored;
    };
    // The C locale is set in init, so ',' only groups digits: "1,234.5" is taken and "12,5" is
    // refused. 余额 takes at most four decimals, so 0.1234 passes and 0.12345 does not. 笔数 takes
    // whole numbers only.
    const Case cases[] = {
        {"date-time with seconds", "开户日期", "2024-05-01 10:30:00", "2024-05-01T10:30:00"},
        {"date-time without seconds", "开户日期", "2024-05-01 10:30", "2024-05-01T10:30:00"},
        {"date-time as a date", "开户日期", "2024/5/1", "2024-05-01T00:00:00"},
        {"no such day", "开户日期", "2024-13-01", ""},
        {"date with slashes", "开户", "2020/3/4", "2020-03-04"},
        {"date, not text", "开户", "明天", ""},
        {"money grouped as shown", "余额", "1,234.5", "1234.5"},
        {"money in full-width forms", "余额", "－１２３．４５", "-123.45"},
        {"money with four decimals", "余额", "+0.1234", "0.1234"},
        {"money with five decimals", "余额", "0.12345", ""},
        {"money as a decimal comma", "余额", "12,5", ""},
        {"money as letters", "余额", "abc", ""},
        {"whole number grouped", "笔数", "1,234", "1234"},
        {"whole number with decimals", "笔数", "12.5", ""},
    };
    for (bool panel : {false, true}) {
        for (const Case &c : cases) {
            QTest::addRow("%s: %s", panel ? "panel" : "grid", c.name)
                << panel << QString::fromUtf8(c.field) << QString::fromUtf8(c.typed)
                << QString::fromUtf8(c.stored);
        }
    }
}

void ActedOnTest::typedValues_takenOrRefusedByName()
{
    QFETCH(bool, inPanel);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    MessageCatcher catcher;
    auto form = AccountWindow::open("B01");
    AccountGrid *grid = form->grid();
    const int column = form->accountModel()->fieldIndex(field);
    // Row 12 (乙) is view row 1. Its value is read before typing so a refused case can show it was
    // left unchanged.
    const QVariant before = storedB01(field.toUtf8().constData(), 12);
    QLineEdit *editor = nullptr;
    if (inPanel) {
        // The panel path: make row 1 current, enter edit mode and find the editor by the field's
        // model column.
        clickCell(grid, 1, "户名");
        click(form.get(), "ChangButton");
        editor = panelEditor<QLineEdit>(form.get(), column);
        typeInPanel(editor, typed);
    } else {
        // The grid path: type into the cell and press Return to take the value into the model.
        editor = typeInCell(grid, 1, field.toUtf8().constData(), typed);
        QTest::keyClick(editor, Qt::Key_Return);
    }
    QVERIFY(editor);
    // Moving to another row takes the value or keeps the user where the text is.
    clickCell(grid, 3, "户名");
    const QVariant now = storedB01(field.toUtf8().constData(), 12);
    if (!stored.isEmpty()) {
        // The boxes' texts go into the failure message, so a wrongly refused case shows why.
        QVERIFY2(catcher.boxes().isEmpty(), qPrintable(catcher.texts().join('|')));
        QCOMPARE(grid->currentRow(), 3);
        QCOMPARE(now.toString(), stored);
        return;
    }
    // Refused: a warning box quotes the field and the typed text in “ ” marks. The grid stays on
    // row 1, the editor keeps the text, the table keeps its old value and nothing is left pending.
    QVERIFY(!catcher.boxes().isEmpty());
    QCOMPARE(catcher.boxes().first().icon, QMessageBox::Warning);
    QVERIFY(catcher.texts().first().contains("“" + field + "”"));
    QVERIFY(catcher.texts().first().contains("“" + typed + "”"));
    QCOMPARE(grid->currentRow(), 1);
    QCOMPARE(editor->text(), typed);
    QCOMPARE(now, before);
    QVERIFY(!form->accountModel()->hasPending());
}

void ActedOnTest::find_postsThePendingRowFirst()
{
    MessageCatcher catcher;
    auto form = AccountWindow::open("B01");
    AccountGrid *grid = form->grid();
    // Row 3 gets a value that is pending. Moving to row 0 posts it.
    QLineEdit *cell = typeInCell(grid, 3, "户名", "待找");
    QTest::keyClick(cell, Qt::Key_Return);
    QTRY_VERIFY(form->accountModel()->hasPending());
    grid->setCurrentRow(0); // posts, as any row move
    cell = typeInCell(grid, 0, "户名", "还没存");
    QTest::keyClick(cell, Qt::Key_Return);
    QTRY_VERIFY(form->accountModel()->hasPending());
    // Row 0 has an unposted 还没存. findNext must post it before searching, so the match stays on row
    // 0 and the value is stored for 11.
    QVERIFY(grid->findNext(QStringLiteral("还没存")));
    QCOMPARE(grid->currentRow(), 0);
    QCOMPARE(storedB01("户名", 11).toString(), QStringLiteral("还没存"));
    // The search then reaches the row that was posted earlier, row 3.
    QVERIFY(grid->findNext(QStringLiteral("待找")));
    QCOMPARE(grid->currentRow(), 3);
    QVERIFY(catcher.boxes().isEmpty());
}

VELMORA_WINDOW_TEST_MAIN(ActedOnTest)
#include "tst_actedon.moc"
