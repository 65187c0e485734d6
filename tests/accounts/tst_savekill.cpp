// 新增, values typed into the field editors, 保存, then the program killed: what 保存 showed as
// stored must be in the table when the program starts again.
#include "accounts/accountlistwindow.h"
#include "accountwindow.h"
#include "fixture.h"
#include "killharness.h"
#include "store/connection.h"
#include "store/connectionstring.h"
#include "store/paths.h"
#include "widgets/messages.h"
#include "widgets/velmoraapplication.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <cstdio>
#include <cstdlib>

namespace {
// The argument that turns this executable into the writing child: main takes that path only when
// it is the first of exactly two arguments, and KillHarness::run is handed it together with the
// fixture directory.
const char writerFlag[] = "--new-type-save";

// Fields: ID 0, indexID 1, 户名 2, 余额 3, 开户日期 4, 备注 5.
const char Schema[] =
    "CREATE TABLE \"帐户_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "户名 TEXT, 余额 CURRENCY, 开户日期 DATETIME, 备注 TEXT);\n"
    "INSERT INTO \"帐户_B01\" (indexID, 户名) VALUES (1, '甲'), (2, '乙');\n"
    "CREATE TABLE \"帐户明细_B01\" (indexID INTEGER);\n"
    "CREATE TABLE T_MoneyConfig (F_BankCode TEXT, indexID INTEGER);\n";

// One field editor's input: the field number picks the editor named FEdit plus that number, and
// text is the UTF-8 text typed into it.
struct Typed
{
    int field;
    const char *text;
};
// Typed in order into 户名, 余额, 开户日期 and 备注, replacing whatever the new record's editors hold.
const Typed Values[] = {
    {2, "新户 王五"}, {3, "1,234.56"}, {4, "2024-05-01 10:30:00"}, {5, "来自保存"}};
// The typed values as check reads them back and joins them with '|'; 余额 is compared as a number,
// so "1,234.56" must come back as 1234.56.
const QString Expected = QStringLiteral("新户 王五|1234.56|2024-05-01T10:30:00|来自保存");

// The child: one new account typed and stored, then it waits to be killed.
int newTypeSaveThenWait(const QString &dir)
{
    Paths::setBaseDir(dir);
    Connection::configure(Connection::accountsName(),
                          ConnectionString::build(dir, QStringLiteral("DATA\\mydb.MDB"), {}));
    // Any message box makes the child print its text and leave with code 3 at once, without
    // destructors or atexit handlers, so a save that asks or warns fails the round rather than
    // hanging on a dialog.
    Messages::setHook([](QMessageBox &box) -> QMessageBox::StandardButton {
        std::fprintf(stderr, "unexpected message: %s %s\n", qPrintable(box.text()),
                     qPrintable(box.informativeText()));
        std::fflush(stderr);
        std::_Exit(3);
    });
    auto form = AccountWindow::open(QStringLiteral("B01"));
    form->findChild<QToolButton *>(QStringLiteral("NewButton"))->click();
    for (const Typed &value : Values) {
        QWidget *editor = form->findChild<QWidget *>(QStringLiteral("FEdit%1").arg(value.field));
        editor->setFocus();
        // Selecting the line edit's text first makes the typed characters replace its content
        // instead of joining it.
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->selectAll();
        for (const QChar c : QString::fromUtf8(value.text))
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    form->findChild<QToolButton *>(QStringLiteral("SaveButton"))->click();
    // Ready is announced only after the save click has returned; from then on the child only
    // sleeps until it is killed.
    KillHarness::announceReady();
    for (;;)
        QThread::msleep(100);
}
} // namespace

class SaveKillTest : public QObject
{
    Q_OBJECT

private slots:
    void newTypedSaved_killed_accountHoldsTheValues();
};

void SaveKillTest::newTypedSaved_killed_accountHoldsTheValues()
{
    Fixture fixture;
    fixture.writeAccounts(Schema);
    const QString checkName = QStringLiteral("savekillcheck");
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), checkName);
    db.setDatabaseName(fixture.path(QStringLiteral("DATA/myDB.mdb")));

    // Run after each kill. Rows with ID above 2 are the ones the children added, as the schema's
    // two seeded rows take IDs 1 and 2. Each must hold Expected and have exactly one T_MoneyConfig
    // row for bank B01 with its indexID.
    const auto check = [&](int round) -> QString {
        if (!db.open())
            return QStringLiteral("the database does not open: ") + db.lastError().text();
        QSqlQuery query(db);
        query.exec(QStringLiteral("SELECT indexID, 户名, 余额, 开户日期, 备注, (SELECT count(*) "
                                  "FROM T_MoneyConfig m WHERE m.F_BankCode = 'B01' AND "
                                  "m.indexID = a.indexID) FROM \"帐户_B01\" a WHERE ID > 2 "
                                  "ORDER BY ID"));
        QStringList problems;
        int accounts = 0;
        while (query.next()) {
            ++accounts;
            // QString::number on the value read as a double gives "1234.56" for the stored amount,
            // whatever text the database keeps for it.
            const QString values =
                QStringList{query.value(1).toString(), QString::number(query.value(2).toDouble()),
                            query.value(3).toString(), query.value(4).toString()}
                    .join(QLatin1Char('|'));
            if (values != Expected || query.value(5).toInt() != 1)
                problems << QStringLiteral("account %1 holds %2 with %3 money rows")
                                .arg(query.value(0).toString(), values, query.value(5).toString());
        }
        // Round n expects n + 1 new accounts, so round 0 expects one and the last of three rounds
        // expects three.
        if (accounts != round + 1)
            problems
                << QStringLiteral("%1 new accounts after %2 saves").arg(accounts).arg(round + 1);
        db.close();
        return problems.join(QStringLiteral("; "));
    };

    KillHarness::Options options;
    options.rounds = 3;
    options.minimumRounds = 3;
    options.maxDelayUs = 2000;
    const KillHarness::Result result =
        KillHarness::run({QString::fromLatin1(writerFlag), fixture.dir()}, options, check);
    // The copy in db is dropped before removeDatabase, as Qt expects no handle to the connection
    // to remain when it is removed.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(checkName);
    QVERIFY2(result.failure.isEmpty(), qPrintable(result.failure));
    QCOMPARE(result.rounds, 3);
}

int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], writerFlag) == 0) {
        VelmoraApplication app(argc, argv);
        return newTypeSaveThenWait(QString::fromLocal8Bit(argv[2]));
    }
    VelmoraApplication app(argc, argv);
    SaveKillTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_savekill.moc"
