/*
 * Runs the bank dialog and the account window on fixture data that FaultMount makes read-only, and
 * skips both tests when fault mounts are unavailable. The two SQL scripts seed two banks, but only
 * B02 gets account tables, holding two rows. The dialog test picks B02 and presses OK.
 * AccountListCloser then closes the list window that opens and records its title and row count.
 * lastBank then shows that T_LastBank still holds B01. The account window test opens B02 twice. It
 * checks that editing is off and export stays on, that the layout notice comes once, and that no
 * layout file is written.
 */
#include "accounts/accountlistwindow.h"
#include "accountwindow.h"
#include "banks/bankdialog.h"
#include "faultmount.h"
#include "fixture.h"
#include "messagecatcher.h"
#include "store/connection.h"
#include "store/storefault.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {
// T_LastBank starts at B01, the value the dialog test expects to be left unchanged.
const char Catalogue[] =
    "CREATE TABLE T_LastBank (F_BankName TEXT, F_BankCode TEXT);\n"
    "INSERT INTO T_LastBank VALUES ('青禾城东', 'B01');\n"
    "CREATE TABLE T_BankList (银行编码 TEXT, 银行名称 TEXT);\n"
    "INSERT INTO T_BankList VALUES ('B01', '青禾城东'), ('B02', '青禾高新');\n";
// Only B02 has account and detail tables; its two account rows are the counts the tests expect.
const char Accounts[] =
    "CREATE TABLE T_MoneyConfig (F_BankCode TEXT, indexID INTEGER);\n"
    "CREATE TABLE \"帐户_B02\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "户名 TEXT, 备注 TEXT);\n"
    "INSERT INTO \"帐户_B02\" (indexID, 户名) VALUES (1, '甲'), (2, '乙');\n"
    "CREATE TABLE \"帐户明细_B02\" (indexID INTEGER);\n";

// Reads T_LastBank as "name|code" strings through a separate, read-only SQLite connection, so the
// check itself cannot write.
QStringList lastBank(const Fixture &fixture)
{
    QStringList rows;
    const QString name = QStringLiteral("lastbank-check");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(fixture.path("DATA/BankSQL.MDB"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.open();
        QSqlQuery query(QStringLiteral("SELECT F_BankName || '|' || F_BankCode FROM T_LastBank"),
                        db);
        while (query.next())
            rows << query.value(0).toString();
    }
    // The database and query go out of scope first, so the named connection is no longer in use
    // when it is removed.
    QSqlDatabase::removeDatabase(name);
    return rows;
}

// Closes each account list window when it shows, noting its title and rows.
struct AccountListCloser : QObject
{
    QStringList titles;
    QList<int> rowCounts;
    // Polling every 10 ms lets the closer act while a modal window is open; any other modal widget
    // is left alone.
    QTimer timer;
    AccountListCloser()
    {
        connect(&timer, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal->objectName() != QLatin1String("BankOptionForm"))
                return;
            titles << modal->windowTitle();
            auto *grid = modal->findChild<QTableView *>(QStringLiteral("DBGridEh1"));
            // -1 marks a window whose grid or model was not found.
            rowCounts << (grid && grid->model() ? grid->model()->rowCount() : -1);
            modal->close();
        });
        timer.start(10);
    }
};
} // namespace

class FaultWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    // The layout note comes once a run: the account window's test runs first.
    void accountWindow_readOnly_showsRecordsCommandsOffLayoutToldOnce();
    void bankDialog_readOnly_opensListWithoutRememberingIt();
};

void FaultWindowsTest::bankDialog_readOnly_opensListWithoutRememberingIt()
{
    VELMORA_REQUIRE_FAULT_MOUNTS();
    Fixture fixture;
    fixture.writeCatalogue(Catalogue);
    fixture.writeAccounts(Accounts);
    QDir().mkpath(fixture.path("Config"));
    QString why;
    // readOnly returns a false value on failure and puts the reason in why.
    const auto data = FaultMount::readOnly(fixture.path("DATA"), &why);
    QVERIFY2(data, qPrintable(why));
    fixture.connect();

    // A main window named MainForm with a status bar; the status bar's message is checked for the
    // read-only mark after OK.
    QMainWindow mainForm;
    mainForm.setObjectName("MainForm");
    auto *bar = new QStatusBar(&mainForm);
    mainForm.setStatusBar(bar);
    new QToolButton(&mainForm);
    MessageCatcher catcher;
    AccountListCloser closer;

    BankDialog form(QStringLiteral("SELECT 银行编码,银行名称 FROM T_BankList"), std::nullopt);
    form.show();
    auto *grid = form.findChild<QTableView *>(QStringLiteral("DBGridEh1"));
    QVERIFY(grid);
    // Row 1 is B02, the second bank in T_BankList.
    grid->setCurrentIndex(grid->model()->index(1, 0));
    QTest::mouseClick(form.findChild<QToolButton *>(QStringLiteral("OKButton")), Qt::LeftButton);

    QCOMPARE(closer.titles, QStringList{QStringLiteral("青禾高新----用户列表（只读）")});
    QCOMPARE(closer.rowCounts, QList<int>{2});
    // Still B01: the choice of B02 was not written back while the data is read-only.
    QCOMPARE(lastBank(fixture), QStringList{QStringLiteral("青禾城东|B01")});
    QVERIFY(bar->currentMessage().contains(QStringLiteral("只读")));
    const QStringList texts = catcher.texts();
    // The layout notice is allowed here but not required, since it is given once a run.
    QVERIFY2(texts.isEmpty() ||
                 texts == QStringList{QStringLiteral("数据文件是只读的，列布局不会保存。")},
             qPrintable(texts.join('|')));
}

void FaultWindowsTest::accountWindow_readOnly_showsRecordsCommandsOffLayoutToldOnce()
{
    VELMORA_REQUIRE_FAULT_MOUNTS();
    Fixture fixture;
    fixture.writeCatalogue(Catalogue);
    fixture.writeAccounts(Accounts);
    QDir().mkpath(fixture.path("Config"));
    QString why;
    const auto data = FaultMount::readOnly(fixture.path("DATA"), &why);
    // Config is made read-only too, so the column layout cannot be saved there.
    const auto config = FaultMount::readOnly(fixture.path("Config"), &why);
    QVERIFY2(data && config, qPrintable(why));
    fixture.connect();
    MessageCatcher catcher;

    // Opening twice shows that the layout notice is not repeated at each close.
    for (int opening = 0; opening < 2; ++opening) {
        auto form = AccountWindow::open("B02");
        QCOMPARE(form->windowTitle(), QStringLiteral("银行B02----用户列表（只读）"));
        auto *grid = form->findChild<QTableView *>(QStringLiteral("DBGridEh1"));
        QCOMPARE(grid->model()->rowCount(), 2);
        for (const char *name :
             {"NewButton", "ChangButton", "CopyButton", "SaveButton", "DeleteButton"})
            QVERIFY2(!form->findChild<QToolButton *>(name)->isEnabled(), name);
        // Export stays enabled because it only reads the records.
        QVERIFY(form->findChild<QToolButton *>("ExportButton")->isEnabled());
        QVERIFY(!(grid->model()->flags(grid->model()->index(0, 2)) & Qt::ItemIsEditable));
        for (const char *name : {"AddLineAction", "DeleteLineAction"})
            QVERIFY2(!form->findChild<QAction *>(name)->isEnabled(), name);
        form->close();
    }
    // The layout cannot be kept: said once, not at every close.
    QCOMPARE(catcher.texts(), QStringList{QStringLiteral("数据文件是只读的，列布局不会保存。")});
    // No layout file appears for B02 after either close.
    QVERIFY(!QFile::exists(fixture.path("Config/B02BasicInfo.ini")));
}

VELMORA_FAULT_MOUNT_MAIN(FaultWindowsTest, QApplication)

#include "tst_faultwindows.moc"
