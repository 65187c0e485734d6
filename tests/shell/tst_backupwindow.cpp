/*
 * Drives the backup window, the daily snapshot and the change-history window against a fixture's
 * accounts and catalogue files, and checks what each one leaves behind. Each test builds a fresh
 * Fixture, connects it, opens a window and clicks its buttons by object name. Message boxes are
 * answered through the Messages hook, and the restore's change count and forget steps through the
 * RestoreHistory hooks. Both hooks are global, so cleanup clears them after every test function.
 * Results are read back from the widgets, from the snapshot folder and from the accounts database.
 */
#include "fixture.h"
#include "modalanswerer.h"
#include "shell/backupwindow.h"
#include "shell/changehistorywindow.h"
#include "shell/dailysnapshot.h"
#include "store/accountrecords.h"
#include "store/connection.h"
#include "store/restorehistory.h"
#include "store/snapshotfolder.h"
#include "testmain.h"
#include "testschema.h"
#include "widgets/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

namespace {
// Statements run into the accounts file: bank B01 with two named accounts, indexID 1 and 2, and an
// empty T_MoneyConfig table. firstName reads account 1's name, which the restore test spoils and
// expects back.
const char Accounts[] =
    "CREATE TABLE \"帐户_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, 户名 "
    "TEXT);\n"
    "INSERT INTO \"帐户_B01\" (indexID, 户名) VALUES (1, '原来'), (2, '旁人');\n"
    "CREATE TABLE T_MoneyConfig (ID INTEGER PRIMARY KEY, F_BankCode TEXT, indexID INTEGER);\n";

// A bank where 新增 can add an account.
QString bankForNew()
{
    // The shared schema pieces plus two unnamed accounts, so createAccount has a bank to add to;
    // the history test then expects 3 in column 3 of the one change it lists.
    return QString::fromUtf8(TestSchema::MoneyConfig) +
           TestSchema::plainBank(QStringLiteral("B01")) +
           QStringLiteral("INSERT INTO 帐户_B01 (indexID) VALUES (1), (2);\n");
}

QString firstName()
{
    // Goes through the named accounts connection, the same one the window restores into.
    QSqlQuery query(Connection::open(Connection::accountsName()));
    query.exec(QStringLiteral("SELECT 户名 FROM \"帐户_B01\" WHERE indexID = 1"));
    // An empty string when account 1 is gone, so a lost row fails the comparison instead of
    // reading an invalid value.
    return query.next() ? query.value(0).toString() : QString();
}

QPushButton *button(QWidget *window, const char *name)
{
    // Null when no button has that name; callers click the result without a check.
    return window->findChild<QPushButton *>(QString::fromLatin1(name));
}
} // namespace

class TestBackupWindow : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void backupThenRestore_throughTheWindow_bringsTheDataBack();
    void onServer_saysWhoKeepsTheBackups();
    void dailySnapshot_onceADay_andNotOnAServer();
    void changeHistory_narrowedByBankTimeAndPerson();
    void restoreQuestion_showsTheChangesSinceTheSnapshot();
};

void TestBackupWindow::cleanup()
{
    // Runs after every test function; a hook left set would answer the next test's boxes or
    // restore questions.
    Messages::setHook({});
    RestoreHistory::setHooks({});
}

void TestBackupWindow::backupThenRestore_throughTheWindow_bringsTheDataBack()
{
    Fixture fixture;
    fixture.writeAccounts(QString::fromUtf8(Accounts));
    fixture.writeCatalogue(QStringLiteral("CREATE TABLE T_Menu (ID INTEGER PRIMARY KEY);\n"));
    fixture.connect();
    BackupWindow window;
    window.show();
    auto *list = window.findChild<QTableWidget *>(QStringLiteral("BackupList"));
    // No snapshot exists before the first backup.
    QCOMPARE(list->rowCount(), 0);

    button(&window, "TakeBackupButton")->click();
    // The backup finishes asynchronously, so the row is polled for up to 20 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(list->rowCount(), 1, 20000);
    // Column 1 holds the snapshot's kind; a manual backup reads 手动.
    QCOMPARE(list->item(0, 1)->text(), QStringLiteral("手动"));
    QCOMPARE(list->item(0, 3)->text(), QStringLiteral("1"));
    QCOMPARE(list->item(0, 4)->text(), QStringLiteral("2"));

    {
        QSqlQuery query(Connection::open(Connection::accountsName()));
        // Spoils both names after the backup; the block scope ends the query before the restore
        // starts.
        QVERIFY(query.exec(QStringLiteral("UPDATE \"帐户_B01\" SET 户名 = '改错了'")));
    }
    QDateTime askedSince;
    bool undoForgotten = false;
    // Three hooks in order: the first records the time it is asked about and reports 7 changes,
    // the second is left empty, the third notes that the undo history was forgotten.
    RestoreHistory::setHooks({[&](const QDateTime &since) -> std::optional<qint64> {
                                  askedSince = since;
                                  return 7;
                              },
                              {},
                              [&] { undoForgotten = true; }});
    QStringList asked;
    // Records every box's text and informative text; only the box named RestoreQuestion gets Yes,
    // any other gets Ok.
    Messages::setHook([&](QMessageBox &box) {
        asked << box.text() + box.informativeText();
        return box.objectName() == QStringLiteral("RestoreQuestion") ? QMessageBox::Yes
                                                                     : QMessageBox::Ok;
    });
    QSignalSpy restored(&window, &BackupWindow::restored);
    // The only snapshot, the one row 0 shows.
    const Snapshot chosen = SnapshotFolder(fixture.dir()).list().first();
    list->selectRow(0);
    button(&window, "RestoreButton")->click();
    // restored may already have fired inside click(); otherwise it is waited for.
    QVERIFY(restored.size() == 1 || restored.wait(20000));
    // Exactly one box: the restore question. Any error box would raise the count.
    QCOMPARE(asked.size(), 1);
    // The question names the snapshot's local time and the 7 the first hook returned.
    QVERIFY2(asked.first().contains(chosen.localTimeText()) &&
                 asked.first().contains(QStringLiteral("此后记录了 7 项更改")),
             qPrintable(asked.first()));
    // The change count was asked from the chosen snapshot's own time.
    QCOMPARE(askedSince, chosen.time);
    QVERIFY(undoForgotten);
    QCOMPARE(firstName(), QStringLiteral("原来"));
    // The restore first took a pre-restore snapshot, which now sorts to row 0 with kind 恢复前.
    QCOMPARE(list->rowCount(), 2);
    QCOMPARE(list->item(0, 1)->text(), QStringLiteral("恢复前"));
    QVERIFY(window.findChild<QLabel *>(QStringLiteral("BackupStatus"))
                ->text()
                .contains(QStringLiteral("已恢复")));
}

void TestBackupWindow::onServer_saysWhoKeepsTheBackups()
{
    Fixture fixture;
    // An ini naming a server engine and no connect call: the window must say backups are pg_dump's
    // job and disable both buttons.
    fixture.writeFile(QStringLiteral("velmora.ini"),
                      "[Database]\r\nEngine=PostgreSQL\r\nHost=db.example\r\nName=v\r\n");
    BackupWindow window;
    QVERIFY(window.findChild<QLabel *>(QStringLiteral("BackupPlace"))
                ->text()
                .contains(QStringLiteral("pg_dump")));
    QVERIFY(!button(&window, "TakeBackupButton")->isEnabled());
    QVERIFY(!button(&window, "RestoreButton")->isEnabled());
}

void TestBackupWindow::dailySnapshot_onceADay_andNotOnAServer()
{
    Fixture fixture;
    fixture.writeAccounts(QString::fromUtf8(Accounts));
    fixture.writeCatalogue(QStringLiteral("CREATE TABLE T_Menu (ID INTEGER PRIMARY KEY);\n"));
    fixture.connect();
    // Two runs on the same day: each must report success, yet only the first may write a snapshot.
    for (int start = 0; start < 2; ++start) {
        DailySnapshot daily(fixture.dir());
        QSignalSpy done(&daily, &DailySnapshot::finished);
        // A zero delay starts the snapshot on the next event-loop turn; finished carries a success
        // flag, checked as the first argument of its first emission.
        daily.startLater(0);
        QVERIFY(done.wait(20000));
        QCOMPARE(done.first().first().toBool(), true);
    }
    QList<Snapshot> snapshots = SnapshotFolder(fixture.dir()).list();
    QCOMPARE(snapshots.size(), 1);
    QCOMPARE(snapshots.first().kind, Snapshot::Kind::Daily);
    // Today's snapshot now exists, so none is due.
    QVERIFY(!DailySnapshot::isDue(fixture.dir()));

    // Removed so that the empty list at the end proves the server run wrote nothing.
    SnapshotFolder(fixture.dir()).remove(snapshots.first());
    fixture.writeFile(QStringLiteral("velmora.ini"),
                      "[Database]\r\nEngine=PostgreSQL\r\nHost=db.example\r\nName=v\r\n");
    DailySnapshot onServer(fixture.dir());
    QSignalSpy done(&onServer, &DailySnapshot::finished);
    onServer.startLater(0);
    QVERIFY(done.wait(5000));
    QVERIFY(SnapshotFolder(fixture.dir()).list().isEmpty());
}

void TestBackupWindow::changeHistory_narrowedByBankTimeAndPerson()
{
    Fixture fixture;
    fixture.writeAccounts(bankForNew());
    fixture.connect();
    // Adding an account records one 新增 change in bank B01.
    AccountRecords(Connection::accountsName(), QStringLiteral("B01")).createAccount();
    ChangeHistoryWindow window;
    auto *grid = window.findChild<QTableView *>(QStringLiteral("HistoryGrid"));
    auto *status = window.findChild<QLabel *>(QStringLiteral("HistoryStatus"));
    // Reads row 0 of the grid, the only row when exactly one change matches.
    const auto cell = [grid](int column) {
        return grid->model()->index(0, column).data().toString();
    };
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(cell(2), QStringLiteral("B01"));
    QCOMPARE(cell(3), QStringLiteral("3"));
    QCOMPARE(cell(6), QStringLiteral("新增"));
    QCOMPARE(status->text(), QStringLiteral("共 1 条修改。"));
    auto *banks = window.findChild<QComboBox *>(QStringLiteral("BankFilter"));
    // B01 is the second of the two bank choices.
    QCOMPARE(banks->count(), 2);
    QCOMPARE(banks->itemText(1), QStringLiteral("B01"));

    struct Case
    {
        const char *name;
        std::function<void()> narrow;
        int rows;
    };
    auto *who = window.findChild<QLineEdit *>(QStringLiteral("WhoFilter"));
    auto *useFrom = window.findChild<QCheckBox *>(QStringLiteral("FromCheck"));
    auto *from = window.findChild<QDateTimeEdit *>(QStringLiteral("FromTime"));
    auto *useTo = window.findChild<QCheckBox *>(QStringLiteral("ToCheck"));
    auto *to = window.findChild<QDateTimeEdit *>(QStringLiteral("ToTime"));
    // Taken once, after the change was recorded, so every time bound is measured from just after
    // it.
    const QDateTime now = QDateTime::currentDateTime();
    // Each case sets one filter and gives the expected row count; the hour margins keep the bounds
    // well clear of the change's time, and the comma in the time cases ticks the box before
    // setting its time.
    const QList<Case> cases{
        {"a person nobody is", [&] { who->setText(QStringLiteral("没有这个人")); }, 0},
        {"part of the person's name", [&] { who->setText(cell(1).left(2)); }, 1},
        {"from an hour later",
         [&] { useFrom->setChecked(true), from->setDateTime(now.addSecs(3600)); }, 0},
        {"from an hour before",
         [&] { useFrom->setChecked(true), from->setDateTime(now.addSecs(-3600)); }, 1},
        {"up to an hour before",
         [&] { useTo->setChecked(true), to->setDateTime(now.addSecs(-3600)); }, 0},
        {"up to this minute", [&] { useTo->setChecked(true), to->setDateTime(now); }, 1},
    };
    for (const Case &c : cases) {
        // Every filter is reset first, so each case narrows by one filter alone.
        who->clear();
        useFrom->setChecked(false);
        useTo->setChecked(false);
        c.narrow();
        // The grid only updates on a search.
        window.findChild<QPushButton *>(QStringLiteral("SearchButton"))->click();
        QVERIFY2(grid->model()->rowCount() == c.rows, c.name);
    }
}

void TestBackupWindow::restoreQuestion_showsTheChangesSinceTheSnapshot()
{
    Fixture fixture;
    fixture.writeAccounts(bankForNew());
    fixture.writeCatalogue(QStringLiteral("CREATE TABLE T_Menu (ID INTEGER PRIMARY KEY);\n"));
    fixture.connect();
    BackupWindow window;
    window.show();
    auto *list = window.findChild<QTableWidget *>(QStringLiteral("BackupList"));
    button(&window, "TakeBackupButton")->click();
    QTRY_COMPARE_WITH_TIMEOUT(list->rowCount(), 1, 20000);
    AccountRecords(Connection::accountsName(), QStringLiteral("B01")).createAccount();

    int asked = 0;
    // Save on the first box asks to see the changes; Cancel on the second declines the restore.
    Messages::setHook([&](QMessageBox &) {
        // First to see the changes, then no restore.
        return ++asked == 1 ? QMessageBox::Save : QMessageBox::Cancel;
    });
    ModalAnswerer answerer;
    int shown = -1;
    bool fromSnapshot = false;
    // Reads the history the question opened, then rejects it so the question can come back.
    answerer.then(QStringLiteral("ChangeHistoryForm"), [&](QDialog *history) {
        shown =
            history->findChild<QTableView *>(QStringLiteral("HistoryGrid"))->model()->rowCount();
        fromSnapshot = history->findChild<QCheckBox *>(QStringLiteral("FromCheck"))->isChecked();
        history->reject();
    });
    list->selectRow(0);
    button(&window, "RestoreButton")->click();
    // Two boxes: the first, then the one Cancel answered.
    QCOMPARE(asked, 2);
    // One change since the snapshot: the account created after it.
    QCOMPARE(shown, 1);
    // The history was opened narrowed by a start time.
    QVERIFY(fromSnapshot);
    QVERIFY(answerer.unexpected.isEmpty());
    // Only the manual snapshot remains; a restore would have added a pre-restore one.
    QCOMPARE(SnapshotFolder(fixture.dir()).list().size(), 1); // not restored
}

VELMORA_WINDOW_TEST_MAIN(TestBackupWindow)

#include "tst_backupwindow.moc"
