// Damaged and hostile data in the program folder, driven through the real windows from the main
// window on: each case either works or says clearly what is wrong, and none crashes, hangs or
// changes what it should leave alone.

#include "accounts/accountgrid.h"
#include "accounts/accountlistwindow.h"
#include "accounts/fieldeditorpanel.h"
#include "accountwindow.h"
#include "fixture.h"
#include "messagecatcher.h"
#include "modalanswerer.h"
#include "shell/mainwindow.h"
#include "store/accounttablemodel.h"
#include "store/connectionstring.h"
#include "store/inifile.h"
#include "testdb.h"
#include "testmain.h"
#include "testpicture.h"
#include "testschema.h"
#include "testwidgets.h"
#include "widgets/messages.h"
#include "widgets/velmoraapplication.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSet>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace {
// Catalogue prefix used by every case. Bank list rows carry a group column 组, which menuRow
// filters on; B01 is the one bank in group A.
const QString Catalogue = QString::fromUtf8(TestSchema::LastBank) + TestSchema::Menu +
                          "CREATE TABLE T_BankList (组 TEXT, 银行编码 TEXT, 银行名称 TEXT);\n"
                          "INSERT INTO T_BankList VALUES ('A', 'B01', '青禾银行');\n";
// Makes B01 the last-used bank, so the main window's last-use button leads to its account list.
const char LastBankB01[] = "INSERT INTO T_LastBank VALUES ('青禾银行', 'B01');\n";
// B01 with accounts numbered 1 and 2 and an empty detail table.
const char PlainB01[] =
    "CREATE TABLE \"帐户_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "户名 TEXT, 备注 TEXT);\n"
    "CREATE TABLE \"帐户明细_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "摘要 TEXT);\n"
    "INSERT INTO \"帐户_B01\" (indexID, 户名, 备注) VALUES (1, '甲', 'a'), (2, '乙', 'b');\n";

// Exact message texts the program shows. The first is for database failures; the second is what
// opening the entry with a NULL name gives.
const QString DatabaseError = QStringLiteral("糟糕！数据库异常！请检查数据完整！");
const QString DataErrorBox = QStringLiteral("数据异常！请检查数据完整！");

// A T_Menu row of category 1 whose bank list is the T_BankList rows of one group; name and
// picture are SQL expressions, so that either can be NULL.
QString menuRow(const QString &nameSql, const QString &pictureSql, const QString &group = "A")
{
    // The stored bank-list query is itself an SQL string literal, so its inner quotes are doubled.
    // For group A the INSERT contains WHERE 组=''A'', which is stored as WHERE 组='A'.
    return QStringLiteral("INSERT INTO T_Menu VALUES (1, %1, 'SELECT 银行编码,银行名称 FROM "
                          "T_BankList WHERE 组=''%2''', %3);\n")
        .arg(nameSql, group, pictureSql);
}

QString menuRow(const QString &name)
{
    // A quoted name with a valid dark-cyan bitmap, so only the rows under test are damaged.
    return menuRow("'" + name + "'", TestPicture::blob(TestPicture::bmp(Qt::darkCyan)));
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // Returns "<missing>" when the file cannot be read, so a missing file never equals an expected
    // empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A program folder with the main window running on it.
struct Program
{
    // Writes both database files but builds no window, so a case can add further files between
    // construction and start().
    Program(const QString &catalogue, const QString &accounts)
    {
        // One transaction each: a commit per statement would wait on the disk every time.
        fixture.writeCatalogue("BEGIN;\n" + Catalogue + catalogue + "COMMIT;\n");
        fixture.writeAccounts("BEGIN;\n" + QString::fromUtf8(TestSchema::MoneyConfig) + accounts +
                              "COMMIT;\n");
    }

    void start()
    {
        form = std::make_unique<MainWindow>();
        form->show();
        // A window that is not exposed only gives a warning; the case goes on and its own checks
        // decide.
        if (!QTest::qWaitForWindowExposed(form.get()))
            qWarning("main window not exposed");
    }

    QString accounts() const { return fixture.path("DATA/myDB.mdb"); }
    QString catalogue() const { return fixture.path("DATA/BankSQL.MDB"); }
    QListWidget *entries() const { return form->findChild<QListWidget *>("ListView1"); }
    // Opens a catalogue entry as the keyboard does: moved to, then Enter.
    void openEntry(int row) const
    {
        entries()->setCurrentRow(row);
        QTest::keyClick(entries(), Qt::Key_Return);
    }

    // The bank chosen last, opened from the main window's last-use button; false when the
    // account list did not open or another window came up.
    bool openLastBank(const std::function<void(AccountListWindow *)> &work)
    {
        // The cast treats the window handed over under BankOptionForm as the account list.
        script.then("BankOptionForm",
                    [work](QDialog *window) { work(static_cast<AccountListWindow *>(window)); });
        form->lastUseButton()->click();
        // True only when every queued step ran and no unscripted window came up.
        return script.finished() && script.unexpected.isEmpty();
    }

    // Members are destroyed in reverse order: form first, then script and catcher, and fixture
    // last, so the window goes before anything it may still use.
    Fixture fixture;
    MessageCatcher catcher;
    ModalAnswerer script;
    std::unique_ptr<MainWindow> form;
};

// The row chosen in the grid and painted as selected, as the user sees it.
void select(AccountListWindow *window, int row)
{
    window->setCurrentRow(row);
    // Grabbing the viewport forces a paint, so anything done when the selected row is drawn
    // happens now.
    window->grid()->viewport()->grab();
}

int rowOf(const AccountListWindow *window, const QString &field, const QString &value)
{
    const AccountTableModel *model = window->accountModel();
    // Linear search on the displayed text; returns -1 when no row matches.
    for (int row = 0; row < model->recordCount(); ++row) {
        if (model->text(row, field) == value)
            return row;
    }
    return -1;
}

QLineEdit *lineEditor(const AccountListWindow *window, const QString &field)
{
    // Panel editors are named FEdit followed by the field's column index, for example FEdit3 for
    // column 3. The result is null when that field has no QLineEdit.
    return window->findChild<QLineEdit *>(
        QStringLiteral("FEdit%1").arg(window->accountModel()->fieldIndex(field)));
}
} // namespace

class HostileDataTest : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void catalogue_damagedMenuRows_data();
    void catalogue_damagedMenuRows();
    void bankList_unsafeCodeRefusedOnOk_data();
    void bankList_unsafeCodeRefusedOnOk();
    void lastBank_unsafeCodeRefused_data();
    void lastBank_unsafeCodeRefused();
    void accounts_copyKeepsOldIndexIdColumn();
    void accounts_columnNamesWithQuotesAndBlanks();
    void accounts_twoHundredColumns();
    void accounts_megabyteText();
    void accounts_nonNumericNumbers_data();
    void accounts_nonNumericNumbers();
    void databaseFile_notSqlite_data();
    void databaseFile_notSqlite();
    void config_layoutCannotBeWritten_data();
    void config_layoutCannotBeWritten();
    void cellFile_utf16CutShort_data();
    void cellFile_utf16CutShort();
};

void HostileDataTest::init()
{
    // Fixed title before each case, so message captions do not depend on the previous case.
    Messages::setApplicationTitle(QStringLiteral("标题"));
}

void HostileDataTest::catalogue_damagedMenuRows_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("loadBoxes");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QStringList>("chosenBoxes");
    QTest::addColumn<bool>("opens");

    // good is a whole picture. picture is a whole red bitmap that the rows below cut short.
    const QString good = TestPicture::blob(TestPicture::bmp(Qt::darkCyan));
    const QByteArray picture = TestPicture::bmp(Qt::red);
    // The entry without a picture shows its name instead, and opens.
    const QStringList invalid{
        "栏目 “乙” 的图片已损坏，没有显示，改用栏目名称代替；栏目照常可以打开。"};
    // Columns hold the T_Menu rows, the names expected in the list, the messages at load, the row
    // to open, the messages on opening, and whether the bank list opens.
    QTest::newRow("null picture") << menuRow("甲") + menuRow("'乙'", "NULL") + menuRow("丙")
                                  << QStringList{"甲", "乙", "丙"} << invalid << 1 << QStringList()
                                  << true;
    // Thirty bytes end inside the bitmap's headers, so no image can be made, and the same notice
    // as for a NULL picture is expected.
    QTest::newRow("picture cut in its header")
        << menuRow("甲") + menuRow("'乙'", TestPicture::blob(picture.left(30))) + menuRow("丙")
        << QStringList{"甲", "乙", "丙"} << invalid << 1 << QStringList() << true;
    // The rows that are there still make a picture.
    QTest::newRow("picture cut in its pixels")
        << menuRow("甲") + menuRow("'乙'", TestPicture::blob(picture.left(picture.size() / 2))) +
               menuRow("丙")
        << QStringList{"甲", "乙", "丙"} << QStringList() << 1 << QStringList() << true;
    // A NULL name lists as an empty entry. Opening it gives the data error box instead of the bank
    // list.
    QTest::newRow("null name") << menuRow("甲") + menuRow("NULL", good) + menuRow("丙")
                               << QStringList{"甲", "", "丙"} << QStringList() << 1
                               << QStringList{DataErrorBox} << false;
}

void HostileDataTest::catalogue_damagedMenuRows()
{
    QFETCH(QString, rows);
    QFETCH(QStringList, names);
    QFETCH(QStringList, loadBoxes);
    QFETCH(int, chosen);
    QFETCH(QStringList, chosenBoxes);
    QFETCH(bool, opens);
    Program program(rows, PlainB01);
    // hex() turns the pictures into comparable text, so the dump can prove that the menu rows are
    // unchanged.
    const QString menu = QStringLiteral("SELECT F_TYPE, F_BankName, hex(F_Image) FROM T_Menu");
    const QStringList before = TestDb::dump(program.catalogue(), menu);
    program.start();
    QTest::qWait(150); // the resizes of showing end in one more load

    QStringList shown;
    for (int i = 0; i < program.entries()->count(); ++i)
        shown << program.entries()->item(i)->text();
    QCOMPARE(shown, names);
    const QStringList told = program.catcher.texts(); // each load tells again
    // Compared as sets, so the number of loads does not matter, only which texts appeared.
    QCOMPARE(QSet<QString>(told.cbegin(), told.cend()),
             QSet<QString>(loadBoxes.cbegin(), loadBoxes.cend()));
    for (const MessageCatcher::Box &box : program.catcher.boxes())
        QCOMPARE(box.icon, QMessageBox::Critical);

    program.catcher.clear();
    // The bank list is scripted only when it should open; if it opened otherwise, it would show up
    // in script.unexpected.
    if (opens)
        program.script.then("BankListForm", [](QDialog *dialog) { dialog->reject(); });
    program.openEntry(chosen);
    QCOMPARE(program.catcher.texts(), chosenBoxes);
    QCOMPARE(program.script.acted.size(), opens ? 1 : 0);
    QVERIFY(program.script.finished());
    QVERIFY(program.script.unexpected.isEmpty());
    // Opening an entry never writes to the catalogue.
    QCOMPARE(TestDb::dump(program.catalogue(), menu), before);
}

void HostileDataTest::bankList_unsafeCodeRefusedOnOk_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("up a folder") << "../B01"
                                 << "银行编码 \"../B01\" 含有路径分隔符，不能使用！";
    QTest::newRow("quote") << "B0'1"
                           << "银行编码 \"B0'1\" 含有引号，不能使用！";
    QTest::newRow("line break") << "B0\n1"
                                << "银行编码 \"B0\n1\" 含有控制字符，不能使用！";
}

void HostileDataTest::bankList_unsafeCodeRefusedOnOk()
{
    QFETCH(QString, code);
    QFETCH(QString, message);
    // Quotes are doubled for the SQL literal so that the code is stored as written; for example,
    // B0'1 is inserted as 'B0''1'.
    QString quoted = code;
    quoted.replace("'", "''");
    // The bad code is the only bank in group X, and that group is the one the single menu entry
    // lists.
    Program program(
        menuRow("'坏编码'", TestPicture::blob(TestPicture::bmp(Qt::red)), "X") +
            QStringLiteral("INSERT INTO T_BankList VALUES ('X', '%1', '坏银行');\n").arg(quoted),
        PlainB01);
    program.start();

    QStringList refused;
    program.script.then("BankListForm", [&](QDialog *dialog) {
        auto *grid = dialog->findChild<QTableView *>("DBGridEh1");
        grid->setCurrentIndex(grid->model()->index(0, 1));
        QTest::mouseClick(TestWidgets::button(dialog, "OKButton"), Qt::LeftButton);
        // Read inside the handler, while the dialog is still open and before reject closes it.
        refused = program.catcher.texts();
        dialog->reject();
    });
    program.openEntry(0);

    QCOMPARE(refused, QStringList{message});
    QCOMPARE(program.catcher.boxes().first().icon, QMessageBox::Warning);
    QCOMPARE(program.catcher.boxes().first().ownerName, QStringLiteral("BankListForm"));
    QCOMPARE(program.script.acted.size(), 1); // no account list
    QVERIFY(program.script.unexpected.isEmpty());
    // The refusal leaves no trace: no last bank, the button keeps its default caption, Config
    // stays empty, and no other entry appears in the folder.
    QCOMPARE(TestDb::dump(program.catalogue(), "SELECT * FROM T_LastBank"), QStringList());
    QCOMPARE(program.form->lastUseButton()->text(), QStringLiteral("最近使用"));
    QVERIFY(QDir(program.fixture.path("Config")).isEmpty());
    const QStringList folder =
        QDir(program.fixture.dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QCOMPARE(folder, QStringList({"Config", "DATA"})); // nothing written beside Config
}

void HostileDataTest::lastBank_unsafeCodeRefused_data()
{
    // Same three codes and messages as the bank-list case.
    bankList_unsafeCodeRefusedOnOk_data();
}

// The last-use button and the dialog's 这里 refuse the code; the dialog goes on working.
void HostileDataTest::lastBank_unsafeCodeRefused()
{
    QFETCH(QString, code);
    QFETCH(QString, message);
    QString quoted = code;
    quoted.replace("'", "''");
    // Entry 青禾 lists B01 from group A, while the stored last bank carries the bad code under
    // another name.
    Program program(
        menuRow("青禾") +
            QStringLiteral("INSERT INTO T_LastBank VALUES ('坏银行', '%1');\n").arg(quoted),
        PlainB01);
    const QString lastBank = QStringLiteral("SELECT * FROM T_LastBank");
    const QStringList before = TestDb::dump(program.catalogue(), lastBank);
    program.start();
    // The button shows the stored name before anything checks the code.
    QCOMPARE(program.form->lastUseButton()->text(), QStringLiteral("坏银行"));

    program.form->lastUseButton()->click();
    // A critical box here, where OK in the bank list gave a warning.
    QCOMPARE(program.catcher.texts(), QStringList{message});
    QCOMPARE(program.catcher.boxes().first().icon, QMessageBox::Critical);
    QVERIFY(program.script.acted.isEmpty());

    program.catcher.clear();
    QStringList afterHere;
    QStringList lastBankAfterHere;
    program.script.then("BankListForm", [&](QDialog *dialog) {
        QApplication::setActiveWindow(dialog);
        // Clicked twice: each press must refuse again with the same message and leave T_LastBank
        // as it was.
        QTest::mouseClick(TestWidgets::button(dialog, "LastBankButton"), Qt::LeftButton);
        QTest::mouseClick(TestWidgets::button(dialog, "LastBankButton"), Qt::LeftButton);
        afterHere = program.catcher.texts();
        lastBankAfterHere = TestDb::dump(program.catalogue(), lastBank);
        QTest::mouseClick(TestWidgets::button(dialog, "OKButton"), Qt::LeftButton); // B01 is fine
    });
    // Closing the account list returns to the bank list, which is cancelled on its second
    // appearance.
    program.script.then("BankOptionForm", [](QDialog *window) { window->close(); });
    program.script.then("BankListForm", [](QDialog *dialog) {
        QTest::mouseClick(TestWidgets::button(dialog, "CancelButton"), Qt::LeftButton);
    });
    program.openEntry(0);

    QCOMPARE(afterHere, QStringList(2, message));
    QCOMPARE(lastBankAfterHere, before);
    QCOMPARE(program.script.acted,
             QStringList({"BankListForm|青禾----列表", "BankOptionForm|青禾银行----用户列表",
                          "BankListForm|青禾----列表"}));
    QVERIFY(program.script.unexpected.isEmpty());
    // Only the accepted OK with B01 replaces the stored last bank and the button caption.
    QCOMPARE(TestDb::dump(program.catalogue(), lastBank), QStringList{"青禾银行|B01"});
    QCOMPARE(program.form->lastUseButton()->text(), QStringLiteral("青禾银行"));
    // No further messages after the two refusals.
    QCOMPARE(program.catcher.texts(), afterHere);
}

void HostileDataTest::accounts_copyKeepsOldIndexIdColumn()
{
    // The account table has a data column named OLDINDEXID besides indexID; the detail table has
    // no ID column.
    Program program(LastBankB01,
                    "CREATE TABLE \"帐户_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                    "indexID INTEGER, OLDINDEXID INTEGER, 户名 TEXT, 备注 TEXT);\n"
                    "CREATE TABLE \"帐户明细_B01\" (indexID INTEGER, OLDINDEXID INTEGER);\n"
                    "INSERT INTO \"帐户_B01\" (indexID, OLDINDEXID, 户名) VALUES (1, 901, '甲'), "
                    "(2, 902, '乙');\n"
                    "INSERT INTO \"帐户明细_B01\" VALUES (2, 77);\n");
    program.start();
    QStringList titles;
    QVERIFY(program.openLastBank([&](AccountListWindow *window) {
        titles = AccountWindow::shownTitles(window->grid());
        select(window, 1);
        TestWidgets::button(window, "CopyButton")->click();
        window->close();
    }));
    // ID and indexID are not shown, while OLDINDEXID shows like any other data column.
    QCOMPARE(titles, QStringList({"OLDINDEXID", "户名", "备注"}));
    QVERIFY2(program.catcher.boxes().isEmpty(), qPrintable(program.catcher.texts().join('|')));
    // The copy of row 乙 gets the next number, 3, and carries over OLDINDEXID 902 and the detail
    // value 77 unchanged.
    QCOMPARE(TestDb::dump(program.accounts(),
                          "SELECT indexID, OLDINDEXID, 户名 FROM \"帐户_B01\" ORDER BY ID"),
             QStringList({"1|901|甲", "2|902|乙", "3|902|乙"}));
    QCOMPARE(TestDb::dump(program.accounts(), "SELECT * FROM \"帐户明细_B01\" ORDER BY rowid"),
             QStringList({"2|77", "3|77"}));
}

void HostileDataTest::accounts_columnNamesWithQuotesAndBlanks()
{
    // Column names with a blank, a single quote, doubled double quotes, surrounding blanks and an
    // equals sign, all of which must survive quoting in SQL and in the ini files.
    Program program(LastBankB01,
                    "CREATE TABLE \"帐户_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                    "indexID INTEGER, \"户 名\" TEXT, \"O'Neil\" TEXT, \"say \"\"hi\"\"\" TEXT, "
                    "\" 两头空 \" TEXT, \"a=b\" TEXT, 备注 TEXT);\n"
                    "CREATE TABLE \"帐户明细_B01\" (indexID INTEGER);\n"
                    "INSERT INTO \"帐户_B01\" (indexID, \"户 名\", 备注) VALUES (1, '甲', 'r');\n");
    // A CRLF cell file whose key 两头空 hides the column " 两头空 "; the expected titles below leave it
    // out.
    program.fixture.writeFile("Config/B01Cell.ini", "[用户单元格]\r\n两头空=\r\n");
    const QStringList odd{"户 名", "O'Neil", "say \"hi\"", " 两头空 ", "a=b"};
    program.start();
    QStringList titles;
    QVERIFY(program.openLastBank([&](AccountListWindow *window) {
        titles = AccountWindow::shownTitles(window->grid());
        select(window, 0);
        TestWidgets::button(window, "ChangButton")->click();
        for (const QString &field : odd) {
            // Only fields that have a line editor are edited, so the hidden column's value stays
            // NULL below.
            if (QLineEdit *editor = lineEditor(window, field))
                editor->setText(field + "=值");
        }
        TestWidgets::button(window, "SaveButton")->click();
        TestWidgets::button(window, "CopyButton")->click(); // posts the edit first
        window->close();
    }));
    QCOMPARE(titles, QStringList({"户 名", "O'Neil", "say \"hi\"", "a=b", "备注"}));
    QVERIFY2(program.catcher.boxes().isEmpty(), qPrintable(program.catcher.texts().join('|')));
    const QString values =
        QStringLiteral("SELECT indexID, \"户 名\", \"O'Neil\", \"say \"\"hi\"\"\", "
                       "\" 两头空 \", \"a=b\" FROM \"帐户_B01\" ORDER BY ID");
    const QString edited = "户 名=值|O'Neil=值|say \"hi\"=值|NULL|a=b=值";
    // The edited row 1 and its copy, row 2, carry the same values.
    QCOMPARE(TestDb::dump(program.accounts(), values), QStringList({"1|" + edited, "2|" + edited}));

    // Layout keys are DBGridEh1. followed by the column name. The key for " 两头空 " keeps its
    // leading blank and loses its trailing one.
    const QStringList keys =
        IniFile(program.fixture.path("Config/B01BasicInfo.ini")).keys("TDBGridEh");
    for (const QString key :
         {"DBGridEh1.户 名", "DBGridEh1.O'Neil", "DBGridEh1.say \"hi\"", "DBGridEh1. 两头空"})
        QVERIFY2(keys.contains(key), qPrintable(key + " missing from " + keys.join(',')));
}

void HostileDataTest::accounts_twoHundredColumns()
{
    QStringList columns;
    // 197 columns c001 to c197, zero-padded to three digits; with ID, indexID and 备注 that makes
    // 200.
    for (int i = 1; i <= 197; ++i)
        columns << QStringLiteral("c%1 TEXT").arg(i, 3, 10, QLatin1Char('0'));
    Program program(LastBankB01, "CREATE TABLE \"帐户_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                 "indexID INTEGER, " +
                                     columns.join(", ") +
                                     ", 备注 TEXT);\n"
                                     "CREATE TABLE \"帐户明细_B01\" (indexID INTEGER);\n"
                                     "INSERT INTO \"帐户_B01\" (indexID, c001, c150, c197) VALUES "
                                     "(1, 'x1', 'y1', 'z1'), (2, 'x2', 'y2', 'z2');\n");
    program.start();

    QElapsedTimer clock;
    clock.start();
    int shown = 0;
    int editors = 0;
    QVERIFY(program.openLastBank([&](AccountListWindow *window) {
        shown = int(AccountWindow::shownTitles(window->grid()).size());
        editors = int(window->fieldEditors()->editors().size());
        QHeaderView *titles = window->grid()->horizontalHeader();
        const int c150 = window->accountModel()->fieldIndex("c150");
        // Moves c150 to the first visible place and sets it to 321 pixels, changes that closing
        // the window must save.
        titles->moveSection(titles->visualIndex(c150), 0);
        titles->resizeSection(c150, 321);
        window->close();
    }));
    // The 197 c-columns plus 备注, since ID and indexID are not shown, and one panel editor for
    // each.
    QCOMPARE(shown, 198);
    QCOMPARE(editors, 198);
    const IniFile layout(program.fixture.path("Config/B01BasicInfo.ini"));
    QCOMPARE(layout.keys("TDBGridEh").size(), 201);
    // The saved value starts with the new position 0 and the width 321.
    QVERIFY(layout.value("TDBGridEh", "DBGridEh1.c150").startsWith("0,321,"));

    QStringList reopened;
    int width = 0;
    QVERIFY(program.openLastBank([&](AccountListWindow *window) {
        reopened = AccountWindow::shownTitles(window->grid()).mid(0, 3);
        width = window->grid()->horizontalHeader()->sectionSize(
            window->accountModel()->fieldIndex("c150"));
        window->close();
    }));
    // Reopening restores both the order, c150 first and then the rest as before, and the width.
    QCOMPARE(reopened, QStringList({"c150", "c001", "c002"}));
    QCOMPARE(width, 321);
    QVERIFY2(program.catcher.boxes().isEmpty(), qPrintable(program.catcher.texts().join('|')));
    // Both openings together must finish within 10 s; the clock started before the first.
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
}

void HostileDataTest::accounts_megabyteText()
{
    Program program(LastBankB01,
                    "CREATE TABLE \"帐户_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                    "indexID INTEGER, 户名 TEXT, 大字段 TEXT, 备注 TEXT);\n"
                    "CREATE TABLE \"帐户明细_B01\" (indexID INTEGER);\n"
                    "INSERT INTO \"帐户_B01\" (indexID, 户名, 大字段, 备注) VALUES "
                    "(1, '甲', 'A' || replace(hex(zeroblob(524288)), '0', '长'), "
                    "'B' || replace(hex(zeroblob(524288)), '0', '备')), (2, '乙', 'x', 'y');\n");
    const QString stored =
        QStringLiteral("SELECT indexID, 户名, length(大字段), substr(大字段, 1, 3), length(备注) "
                       "FROM \"帐户_B01\" ORDER BY ID");
    program.start();

    QList<qint64> paints; // milliseconds of work the user waits for
    QString shown;
    bool shownReadOnly = false;
    int memoLength = 0;
    QVERIFY(program.openLastBank([&](AccountListWindow *window) {
        AccountGrid *grid = window->grid();
        const int big = window->accountModel()->fieldIndex("大字段");
        QElapsedTimer clock;
        clock.start();
        select(window, 0);
        // Times two steps: choosing the row, then painting the whole window.
        paints << clock.restart();
        window->grab();
        paints << clock.restart();
        QLineEdit *bigEditor = lineEditor(window, "大字段");
        shown = bigEditor->text().left(3);
        shownReadOnly = bigEditor->isReadOnly();
        memoLength = int(window->findChild<QPlainTextEdit *>()->toPlainText().size());

        // The big cell's own editor in the grid, opened and left as it is.
        grid->edit(grid->model()->index(0, big));
        // The grid's own editor on the big cell is opened and committed unchanged, which must not
        // alter the stored text.
        grid->commitOpenEditor();

        // Edits in the panel, one of them a key pressed in the big field's editor.
        TestWidgets::button(window, "ChangButton")->click();
        lineEditor(window, "户名")->setText("甲改");
        bigEditor->setFocus();
        bigEditor->home(false);
        // A Delete at the start of the read-only editor must change nothing; the stored length
        // below stays 1048577.
        QTest::keyClick(bigEditor, Qt::Key_Delete);
        TestWidgets::button(window, "SaveButton")->click();
        clock.restart();
        select(window, 1); // posts the row
        paints << clock.elapsed();
        window->close();
    }));
    QVERIFY2(program.catcher.boxes().isEmpty(), qPrintable(program.catcher.texts().join('|')));
    // A freeze, not a speed figure: shared and instrumented machines are slow.
    for (const qint64 paint : paints)
        QVERIFY2(paint < 5000, qPrintable(QString::number(paint)));
    QCOMPARE(shown, QStringLiteral("A长长"));
    QVERIFY(shownReadOnly); // longer than a line editor holds: shown, never cut short
    // The memo editor holds the whole 1048577-character 备注.
    QCOMPARE(memoLength, 1048577);
    // Only the 户名 edit is saved; the big text keeps its length and its first three characters.
    QCOMPARE(TestDb::dump(program.accounts(), stored),
             QStringList({"1|甲改|1048577|A长长|1048577", "2|乙|1|x|1"}));
}

void HostileDataTest::accounts_nonNumericNumbers_data()
{
    QTest::addColumn<QString>("selected"); // 户名 of the row chosen
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("accounts"); // indexID|户名 afterwards
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("money");

    // Account numbers of every shape: integers, letters, NULL, an empty string and a fraction.
    const QStringList accounts{"1|一", "abc|字母", "NULL|空", "|空串", "2.5|小数", "3|三"};
    const QStringList lines{"1|l1", "3|l3", "abc|labc"};
    // T_MoneyConfig rows for B01; every new account adds one.
    const QStringList money{"B01|1", "B01|3", "B01|abc"};
    const QString ask = QStringLiteral("是否删除所选用户，删除后不恢复！");

    QTest::newRow("copy of a lettered number")
        << "字母"
        << "CopyButton" << QStringList{"所选用户的编号“abc”不是整数，无法复制。"} << accounts
        << lines << money;
    QTest::newRow("copy of a fraction")
        << "小数"
        << "CopyButton" << QStringList{"所选用户的编号“2.5”不是整数，无法复制。"} << accounts
        << lines << money;
    // The copy takes 4, one past the largest whole number 3, and copies detail line l3 and a money
    // row.
    QTest::newRow("copy numbers past the others")
        << "三"
        << "CopyButton" << QStringList() << accounts + QStringList{"4|三"}
        << lines + QStringList{"4|l3"} << money + QStringList{"B01|4"};
    // Kept by 保存: left untouched, a new account goes again at the close.
    QTest::newRow("new numbers past the others")
        << "一"
        << "NewButton+SaveButton" << QStringList() << accounts + QStringList{"4|NULL"} << lines
        << money + QStringList{"B01|4"};
    // Deleting asks first. Only the chosen row goes; the detail and money rows for the lettered
    // number stay.
    QTest::newRow("delete of a lettered number")
        << "字母"
        << "DeleteButton" << QStringList{ask}
        << QStringList{"1|一", "NULL|空", "|空串", "2.5|小数", "3|三"} << lines << money;
    // A row without a number is deleted alone.
    QTest::newRow("delete of a row without number")
        << "空"
        << "DeleteButton" << QStringList{ask}
        << QStringList{"1|一", "abc|字母", "|空串", "2.5|小数", "3|三"} << lines << money;
}

void HostileDataTest::accounts_nonNumericNumbers()
{
    QFETCH(QString, selected);
    QFETCH(QString, command);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, accounts);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, money);
    Program program(LastBankB01,
                    "CREATE TABLE \"帐户_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                    "indexID INTEGER, 户名 TEXT, 备注 TEXT);\n"
                    "CREATE TABLE \"帐户明细_B01\" (indexID INTEGER, 摘要 TEXT);\n"
                    "INSERT INTO \"帐户_B01\" (indexID, 户名) VALUES (1, '一'), ('abc', '字母'), "
                    "(NULL, '空'), ('', '空串'), (2.5, '小数'), (3, '三');\n"
                    "INSERT INTO \"帐户明细_B01\" VALUES (1, 'l1'), (3, 'l3'), ('abc', 'labc');\n"
                    "INSERT INTO T_MoneyConfig VALUES ('B01', 1), ('B01', 3), ('B01', 'abc');\n");
    program.start();
    QVERIFY(program.openLastBank([&](AccountListWindow *window) {
        select(window, rowOf(window, "户名", selected));
        // command names one or more buttons joined by +, clicked in that order.
        for (const QString &button : command.split('+'))
            TestWidgets::button(window, button.toLatin1())->click();
        window->close();
    }));
    QCOMPARE(program.catcher.texts(), boxes);
    QCOMPARE(TestDb::dump(program.accounts(), "SELECT indexID, 户名 FROM \"帐户_B01\" ORDER BY ID"),
             accounts);
    QCOMPARE(TestDb::dump(program.accounts(), "SELECT * FROM \"帐户明细_B01\" ORDER BY rowid"),
             lines);
    QCOMPARE(TestDb::dump(program.accounts(), "SELECT * FROM T_MoneyConfig ORDER BY rowid"), money);
}

void HostileDataTest::databaseFile_notSqlite_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("format"); // what the messages say the file is
    QTest::addColumn<bool>("byItsHead"); // known from its first bytes, before SQLite reads it

    // A 2048-byte file carrying a signature at offset 4, the kind recognised from its first bytes.
    QByteArray jet(2048, '\0');
    jet.replace(4, 15, "Standard Jet DB");
    // A valid 16-byte SQLite header followed by 4080 filler bytes. Only SQLite's own reading finds
    // it damaged, hence byItsHead false.
    const QByteArray damaged = QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\x5a');
    const QString access = QStringLiteral("是 Access 格式");
    const QString notSqlite = QStringLiteral("不是 SQLite 数据库");
    for (const char *file : {"DATA/myDB.mdb", "DATA/BankSQL.MDB"}) {
        // Row names start with the file name, for example "myDB.mdb: text".
        const QString which = QString::fromLatin1(file).section('/', 1) + ": ";
        QTest::newRow(qPrintable(which + "Access")) << file << jet << access << true;
        QTest::newRow(qPrintable(which + "text"))
            << file << QByteArray("账户,余额\n1,2\n") << notSqlite << true;
        QTest::newRow(qPrintable(which + "empty")) << file << QByteArray() << "是空文件" << true;
        QTest::newRow(qPrintable(which + "damaged SQLite"))
            << file << damaged << QStringLiteral("已损坏或不是数据库") << false;
    }
}

// Start-up and the windows name the file and what is wrong with it; the file is left alone.
void HostileDataTest::databaseFile_notSqlite()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, format);
    QFETCH(bool, byItsHead);
    Program program(menuRow("青禾") + LastBankB01, PlainB01);
    program.fixture.writeFile(file, bytes);
    const QString path = program.fixture.path(file);
    // Every message must name both the full path of the file and the format found.
    auto namesFileAndFormat = [&](const MessageCatcher::Box &box) {
        const QString all = box.text + '\n' + box.informativeText;
        return all.contains(path) && all.contains(format);
    };
    program.start();

    if (file.contains("BankSQL")) {
        // An Access catalogue is first offered for conversion (declined here).
        if (format.contains(QStringLiteral("Access"))) {
            QVERIFY(!program.catcher.boxes().isEmpty());
            QVERIFY(namesFileAndFormat(program.catcher.boxes().first()));
            QList<MessageCatcher::Box> rest = program.catcher.boxes();
            // The first box is the offer to convert; the rest must all be the database error.
            rest.removeFirst();
            program.catcher.clear();
            QVERIFY(!rest.isEmpty());
            for (const MessageCatcher::Box &box : rest)
                QCOMPARE(box.text, DatabaseError);
        }
        // The last bank and the catalogue are read at start-up.
        QVERIFY(format.contains(QStringLiteral("Access")) || !program.catcher.boxes().isEmpty());
        for (const MessageCatcher::Box &box : program.catcher.boxes()) {
            QCOMPARE(box.text, DatabaseError);
            QVERIFY2(namesFileAndFormat(box), qPrintable(box.informativeText));
        }
        program.catcher.clear();
        // Two clicks; each must give one message and open no window, and the last box names the
        // file.
        program.form->lastUseButton()->click();
        program.form->findChild<QToolButton *>("PublicButton")->click();
        QCOMPARE(program.catcher.boxes().size(), 2);
        QVERIFY(namesFileAndFormat(program.catcher.boxes().last()));
        QVERIFY(program.script.acted.isEmpty());
    } else {
        // Start-up only looks at the file; the account list opens it.
        QCOMPARE(program.catcher.boxes().size(), byItsHead ? 1 : 0);
        if (byItsHead) {
            const MessageCatcher::Box box = program.catcher.boxes().first();
            QCOMPARE(box.caption, QStringLiteral("警告"));
            QCOMPARE(box.ownerName, QStringLiteral("MainForm"));
            QVERIFY2(namesFileAndFormat(box), qPrintable(box.text));
        }
        program.catcher.clear();
        QVERIFY(program.openLastBank([](AccountListWindow *window) {
            TestWidgets::button(window, "NewButton")->click(); // the toolbar still answers
            window->close();
        }));
        QVERIFY(!program.catcher.boxes().isEmpty());
        const MessageCatcher::Box first = program.catcher.boxes().first();
        QCOMPARE(first.text, DatabaseError);
        QVERIFY2(namesFileAndFormat(first), qPrintable(first.informativeText));
    }
    // No case changes the file's bytes.
    QCOMPARE(readFile(path), bytes);
    QVERIFY(program.script.unexpected.isEmpty());
}

void HostileDataTest::config_layoutCannotBeWritten_data()
{
    QTest::addColumn<QString>("blocker"); // a file or folder where the program wants the other
    QTest::addColumn<bool>("isFolder");
    QTest::newRow("Config is a file") << "Config" << false;
    QTest::newRow("layout file is a folder") << "Config/B01BasicInfo.ini" << true;
}

void HostileDataTest::config_layoutCannotBeWritten()
{
    QFETCH(QString, blocker);
    QFETCH(bool, isFolder);
    Program program(LastBankB01, PlainB01);
    // A folder where the layout file should go, or a file where the Config folder should go.
    if (isFolder)
        QVERIFY(QDir().mkpath(program.fixture.path(blocker)));
    else
        program.fixture.writeFile(blocker, "not a folder");
    program.start();

    QVERIFY(program.openLastBank([](AccountListWindow *window) {
        select(window, 1);
        TestWidgets::button(window, "ChangButton")->click();
        lineEditor(window, "户名")->setText("乙改");
        TestWidgets::button(window, "SaveButton")->click();
        window->close();
    }));
    // Exactly one warning, owned by the account list, says the layout was not saved; the edit
    // itself is still saved.
    QCOMPARE(program.catcher.boxes().size(), 1);
    const MessageCatcher::Box box = program.catcher.boxes().first();
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.ownerName, QStringLiteral("BankOptionForm"));
    QVERIFY2(box.text.startsWith(QStringLiteral("列布局未能保存")) &&
                 box.text.contains(program.fixture.path("Config/B01BasicInfo.ini")),
             qPrintable(box.text));
    QCOMPARE(TestDb::dump(program.accounts(), "SELECT 户名 FROM \"帐户_B01\" ORDER BY ID"),
             QStringList({"甲", "乙改"}));
    // The blocker is left as it was, and a blocking file keeps its content.
    QCOMPARE(QFileInfo(program.fixture.path(blocker)).isDir(), isFolder);
    if (!isFolder)
        QCOMPARE(readFile(program.fixture.path(blocker)), QByteArray("not a folder"));
}

void HostileDataTest::cellFile_utf16CutShort_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("cut"); // what is left of the character cut off at the end
    QTest::addColumn<QStringList>("shown");

    // The cell file hides the columns named by its keys. 电话 is hidden in every row; the row's text
    // and cut bytes follow it.
    const QString head = QStringLiteral("[用户单元格]\r\n电话=\r\n");
    // One stray byte after a complete file. It is dropped, and the full key 地址𠀀 still hides its
    // column.
    QTest::newRow("half a unit after the last line")
        << head + "地址𠀀=\r\n"
        << QByteArray("\x41") << QStringList{"户名", "地址", "备注"};
    // The key stops inside its last character, so only 地址 is read and hidden, while 地址𠀀 stays
    // shown.
    QTest::newRow("last key cut inside its last character")
        << head + "地址" << QByteArray("\x40\xD8\x00", 3)
        << QStringList{"户名", "地址", "地址𠀀", "备注"};
    // A value cut short still leaves its key 地址𠀀 read and hidden.
    QTest::newRow("value of the last key cut")
        << head + "地址=长" << QByteArray("\x7F") << QStringList{"户名", "地址𠀀", "备注"};
}

// A cell file cut off in the middle of a character still hides what can be read of it.
void HostileDataTest::cellFile_utf16CutShort()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, cut);
    QFETCH(QStringList, shown);
    Program program(LastBankB01,
                    "CREATE TABLE \"帐户_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                    "indexID INTEGER, 户名 TEXT, 电话 TEXT, 地址 TEXT, \"地址𠀀\" TEXT, "
                    "备注 TEXT);\n"
                    "CREATE TABLE \"帐户明细_B01\" (indexID INTEGER);\n"
                    "INSERT INTO \"帐户_B01\" (indexID, 户名) VALUES (1, '甲');\n");
    // FF FE is the byte-order mark of little-endian UTF-16.
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : text)
        bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    bytes.append(cut);
    program.fixture.writeFile("Config/B01Cell.ini", bytes);
    program.start();

    QStringList titles;
    QVERIFY(program.openLastBank([&](AccountListWindow *window) {
        titles = AccountWindow::shownTitles(window->grid());
        window->close();
    }));
    QCOMPARE(titles, shown);
    QVERIFY2(program.catcher.boxes().isEmpty(), qPrintable(program.catcher.texts().join('|')));
    // The cell file is only read, never rewritten.
    QCOMPARE(readFile(program.fixture.path("Config/B01Cell.ini")), bytes);
    // The layout file is still written when the window closes.
    QVERIFY(QFile::exists(program.fixture.path("Config/B01BasicInfo.ini")));
}

int main(int argc, char *argv[])
{
    // A case that hangs fails on its own instead of running into the suite's time limit.
    if (qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "30000");
    return TestMain::runWindows<HostileDataTest>(argc, argv);
}
#include "tst_hostiledata.moc"
