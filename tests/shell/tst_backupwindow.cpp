#include "fixture.h"
#include "shell/backupwindow.h"
#include "shell/dailysnapshot.h"
#include "store/connection.h"
#include "store/restorehistory.h"
#include "store/snapshotfolder.h"
#include "testmain.h"
#include "widgets/messages.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>

namespace {
const char Accounts[] =
    "CREATE TABLE \"帐户_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, 户名 "
    "TEXT);\n"
    "INSERT INTO \"帐户_B01\" (indexID, 户名) VALUES (1, '原来'), (2, '旁人');\n"
    "CREATE TABLE T_MoneyConfig (ID INTEGER PRIMARY KEY, F_BankCode TEXT, indexID INTEGER);\n";

QString firstName()
{
    QSqlQuery query(Connection::open(Connection::accountsName()));
    query.exec(QStringLiteral("SELECT 户名 FROM \"帐户_B01\" WHERE indexID = 1"));
    return query.next() ? query.value(0).toString() : QString();
}

QPushButton *button(QWidget *window, const char *name)
{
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
};

void TestBackupWindow::cleanup()
{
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
    QCOMPARE(list->rowCount(), 0);

    button(&window, "TakeBackupButton")->click();
    QTRY_COMPARE_WITH_TIMEOUT(list->rowCount(), 1, 20000);
    QCOMPARE(list->item(0, 1)->text(), QStringLiteral("手动"));
    QCOMPARE(list->item(0, 3)->text(), QStringLiteral("1"));
    QCOMPARE(list->item(0, 4)->text(), QStringLiteral("2"));

    {
        QSqlQuery query(Connection::open(Connection::accountsName()));
        QVERIFY(query.exec(QStringLiteral("UPDATE \"帐户_B01\" SET 户名 = '改错了'")));
    }
    QDateTime askedSince;
    bool undoForgotten = false;
    RestoreHistory::setHooks({[&](const QDateTime &since) -> std::optional<qint64> {
                                  askedSince = since;
                                  return 7;
                              },
                              {},
                              [&] { undoForgotten = true; }});
    QStringList asked;
    Messages::setHook([&](QMessageBox &box) {
        asked << box.text() + box.informativeText();
        return box.objectName() == QStringLiteral("RestoreQuestion") ? QMessageBox::Yes
                                                                     : QMessageBox::Ok;
    });
    QSignalSpy restored(&window, &BackupWindow::restored);
    const Snapshot chosen = SnapshotFolder(fixture.dir()).list().first();
    list->selectRow(0);
    button(&window, "RestoreButton")->click();
    QVERIFY(restored.size() == 1 || restored.wait(20000));
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.first().contains(chosen.localTimeText()) &&
                 asked.first().contains(QStringLiteral("此后记录了 7 项更改")),
             qPrintable(asked.first()));
    QCOMPARE(askedSince, chosen.time);
    QVERIFY(undoForgotten);
    QCOMPARE(firstName(), QStringLiteral("原来"));
    QCOMPARE(list->rowCount(), 2);
    QCOMPARE(list->item(0, 1)->text(), QStringLiteral("恢复前"));
    QVERIFY(window.findChild<QLabel *>(QStringLiteral("BackupStatus"))
                ->text()
                .contains(QStringLiteral("已恢复")));
}

void TestBackupWindow::onServer_saysWhoKeepsTheBackups()
{
    Fixture fixture;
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
    for (int start = 0; start < 2; ++start) {
        DailySnapshot daily(fixture.dir());
        QSignalSpy done(&daily, &DailySnapshot::finished);
        daily.startLater(0);
        QVERIFY(done.wait(20000));
        QCOMPARE(done.first().first().toBool(), true);
    }
    QList<Snapshot> snapshots = SnapshotFolder(fixture.dir()).list();
    QCOMPARE(snapshots.size(), 1);
    QCOMPARE(snapshots.first().kind, Snapshot::Kind::Daily);
    QVERIFY(!DailySnapshot::isDue(fixture.dir()));

    SnapshotFolder(fixture.dir()).remove(snapshots.first());
    fixture.writeFile(QStringLiteral("velmora.ini"),
                      "[Database]\r\nEngine=PostgreSQL\r\nHost=db.example\r\nName=v\r\n");
    DailySnapshot onServer(fixture.dir());
    QSignalSpy done(&onServer, &DailySnapshot::finished);
    onServer.startLater(0);
    QVERIFY(done.wait(5000));
    QVERIFY(SnapshotFolder(fixture.dir()).list().isEmpty());
}

VELMORA_WINDOW_TEST_MAIN(TestBackupWindow)

#include "tst_backupwindow.moc"
