/*
 * Requires that the built demo data opens for every bank listed in the catalogue. It skips when
 * the data has not been built. It copies both databases into a fixture, runs each T_Menu row's
 * stored SQL to collect bank codes, and opens an account window for each code. Each window must
 * produce no message and hold at least three records.
 */
#include "accounts/accountlistwindow.h"
#include "accounts/statementpane.h"
#include "accountwindow.h"
#include "fixture.h"
#include "messagecatcher.h"
#include "store/accounttablemodel.h"
#include "store/connection.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

// The demo data the build delivers: every bank a catalogue entry lists opens, with accounts.
class DemoDataTest : public QObject
{
    Q_OBJECT

private slots:
    void everyListedBankOpensWithAccounts();
};

void DemoDataTest::everyListedBankOpensWithAccounts()
{
    // The data folder is found beside the file named by VELMORA_TEST_BIN.
    const QString data =
        QFileInfo(qEnvironmentVariable("VELMORA_TEST_BIN")).absolutePath() + "/DATA/";
    if (!QFile::exists(data + "myDB.mdb"))
        QSKIP("the delivered data is not built");
    Fixture fixture;
    for (const char *name : {"myDB.mdb", "BankSQL.MDB"}) {
        QFile file(data + name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Copies each database into the fixture's DATA folder, and the test then works on those
        // copies.
        fixture.writeFile(QString("DATA/") + name, file.readAll());
    }
    // Config is created before connect, next to DATA.
    QDir(fixture.dir()).mkpath("Config");
    fixture.connect();

    QStringList codes;
    QSqlDatabase catalogue = Connection::open(Connection::catalogueName());
    QSqlQuery menu(catalogue);
    QVERIFY(menu.exec("SELECT F_BankName, F_BankSQL FROM T_Menu"));
    while (menu.next()) {
        QSqlQuery banks(catalogue);
        // F_BankSQL is itself a query that lists banks; F_BankName labels the failure.
        QVERIFY2(banks.exec(menu.value(1).toString()), qPrintable(menu.value(0).toString()));
        while (banks.next())
            codes << banks.value("银行编码").toString();
    }
    // Requiring B07 keeps an empty code list from passing the loop below unchecked.
    QVERIFY(codes.contains("B07"));

    // One catcher spans every bank, so each check after a window requires that nothing has been
    // caught so far.
    MessageCatcher catcher;
    for (const QString &code : codes) {
        auto form = AccountWindow::open(code);
        // The statement pane catches up before messages and the record count are checked.
        form->statements()->catchUp();
        QVERIFY2(catcher.texts().isEmpty(), qPrintable(code + ": " + catcher.texts().join(" / ")));
        QVERIFY2(form->accountModel()->recordCount() >= 3, qPrintable(code));
    }
}

VELMORA_WINDOW_TEST_MAIN(DemoDataTest)
#include "tst_demodata.moc"
