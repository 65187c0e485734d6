/*
 * Runs the built program, whose path is in VELMORA_TEST_BIN, as a child process with --history,
 * and checks what it prints. The main case changes accounts through the store classes, edits,
 * deletes and inserts, and holds an InstanceGuard while the child runs. It then expects four
 * tab-separated lines of nine fields, with control characters escaped, and narrower output when a
 * bank code and number are given. The data-driven case expects exit code 2 and an error that names
 * the bad argument. Both cases skip when the binary variable is unset.
 */
#include "fixture.h"
#include "shell/instanceguard.h"
#include "store/accountrecords.h"
#include "store/accounttablemodel.h"
#include "store/connection.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Two banks, each with an account table and a detail table. Account 2 of B01 has one detail line,
// so deleting that account records two deletes.
const char Schema[] =
    "CREATE TABLE \"帐户_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "户名 TEXT, 备注 TEXT);\n"
    "INSERT INTO \"帐户_B01\" (indexID, 户名, 备注) VALUES (1, '甲', NULL), (2, '乙', 'x');\n"
    "CREATE TABLE \"帐户明细_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "摘要 TEXT);\n"
    "INSERT INTO \"帐户明细_B01\" (indexID, 摘要) VALUES (2, 'line');\n"
    "CREATE TABLE \"帐户_B02\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "户名 TEXT, 备注 TEXT);\n"
    "INSERT INTO \"帐户_B02\" (indexID, 户名) VALUES (1, '丙');\n"
    "CREATE TABLE \"帐户明细_B02\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER);\n"
    "CREATE TABLE T_MoneyConfig (ID INTEGER PRIMARY KEY AUTOINCREMENT, F_BankCode TEXT, "
    "indexID INTEGER);\n";

struct Run
{
    // Stays -1 when the child does not finish within the wait.
    int exitCode = -1;
    QStringList lines; // standard output's, or standard error's when it failed
};
} // namespace

class HistoryCommandTest : public QObject
{
    Q_OBJECT

private:
    Run run(const QStringList &arguments);

private slots:
    void history_printedOldestFirstTabSeparatedWhileTheProgramRuns();
    void history_badArgumentsRefused_data();
    void history_badArgumentsRefused();
};

Run HistoryCommandTest::run(const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child inherits the test's environment without any display variables.
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.insert("QT_QPA_PLATFORM", "xcb"); // any window would end the process
    process.setProcessEnvironment(environment);
    process.start(qEnvironmentVariable("VELMORA_TEST_BIN"), arguments);
    Run result;
    // 20 s limit. On a time-out, result keeps exitCode -1 and no lines; QProcess kills the child
    // when it is destroyed.
    if (!process.waitForFinished(20000))
        return result;
    result.exitCode = process.exitCode();
    // Only one stream is read, standard output on success and standard error otherwise, so error
    // checks search the same lines field.
    const QByteArray out =
        result.exitCode == 0 ? process.readAllStandardOutput() : process.readAllStandardError();
    // Empty lines are dropped, so a trailing newline adds no record.
    result.lines = QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return result;
}

void HistoryCommandTest::history_printedOldestFirstTabSeparatedWhileTheProgramRuns()
{
    if (qEnvironmentVariable("VELMORA_TEST_BIN").isEmpty())
        QSKIP("VELMORA_TEST_BIN not set");
    Fixture fixture;
    fixture.writeAccounts(Schema);
    fixture.connect();
    {
        AccountTableModel model(Connection::accountsName());
        model.open(QStringLiteral("帐户_B01"));
        // A value with a tab and a newline, which the history must escape so that the record stays
        // one line of tab-separated fields.
        QVERIFY(model.setData(model.index(0, model.fieldIndex("备注")), "a\tb\nc"));
        model.post();
    }
    // Deleting account 2 of B01 also removes its detail line, which gives the two delete records
    // expected below.
    AccountRecords(Connection::accountsName(), QStringLiteral("B01")).deleteAccount(2);
    AccountRecords(Connection::accountsName(), QStringLiteral("B02")).createAccount();

    QTemporaryDir runtime;
    // systemEnvironment() in run() is read after this, so the child sees the same runtime folder
    // as the guard below. The folder is restricted to its owner, as Qt expects of a runtime
    // directory.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    InstanceGuard running; // a copy of the program runs meanwhile
    // The guard must be held, so the history command is shown to work while another instance runs.
    QVERIFY(running.acquire());

    const Run all = run({"--history", "--data", fixture.dir()});
    QCOMPARE(all.exitCode, 0);
    QCOMPARE(all.lines.size(), 4);
    QStringList actions;
    for (const QString &line : all.lines) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        QCOMPARE(fields.size(), 9);
        // Field 0 is a time ending in Z, that is UTC; field 1 must contain an @.
        QVERIFY2(fields.at(0).endsWith(QLatin1Char('Z')), qPrintable(fields.at(0)));
        QVERIFY2(fields.at(1).contains(QLatin1Char('@')), qPrintable(fields.at(1)));
        // Keeps bank code, table and action (fields 2, 3 and 5) and leaves out the record number
        // and the values.
        actions << fields.at(2) + QLatin1Char(' ') + fields.at(3) + QLatin1Char(' ') + fields.at(5);
    }
    QCOMPARE(actions, QStringList({"B01 帐户_B01 update", "B01 帐户_B01 delete",
                                   "B01 帐户明细_B01 delete", "B02 帐户_B02 insert"}));
    const QStringList edit = all.lines.first().split(QLatin1Char('\t'));
    // Fields 4 onward of the first line: record 1, the action, the column, an empty old value (备注
    // was NULL), then the new value with the tab and newline written as backslash escapes.
    QCOMPARE(edit.mid(4), QStringList({"1", "update", "备注", "", "a\\tb\\nc"}));

    // Bank code and number narrow the output to the one update of B01 account 1; the deletes were
    // of account 2.
    const Run bank = run({"--history", "B01", "1", "--data", fixture.dir()});
    QCOMPARE(bank.exitCode, 0);
    QCOMPARE(bank.lines.size(), 1);
    // Options may come before the bank code; B02 alone leaves its single insert.
    QCOMPARE(run({"--history", "--data", fixture.dir(), "B02"}).lines.size(), 1);
}

void HistoryCommandTest::history_badArgumentsRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    // Each row expects the offending argument itself in the error, except "too many", which has
    // its own message.
    QTest::newRow("bank code with a path") << QStringList{"--history", "../x"} << "../x";
    QTest::newRow("number not whole") << QStringList{"--history", "B01", "1.5"} << "1.5";
    QTest::newRow("too many") << QStringList{"--history", "B01", "1", "2"} << "参数太多";
    QTest::newRow("data without folder") << QStringList{"--history", "--data"} << "--data";
    QTest::newRow("unknown option") << QStringList{"--history", "--all"} << "--all";
}

void HistoryCommandTest::history_badArgumentsRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    if (qEnvironmentVariable("VELMORA_TEST_BIN").isEmpty())
        QSKIP("VELMORA_TEST_BIN not set");
    const Run result = run(arguments);
    // Exit code 2 for refused arguments, which is distinct from the -1 of a time-out.
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.lines.join('\n').contains(error), qPrintable(result.lines.join('\n')));
}

QTEST_GUILESS_MAIN(HistoryCommandTest)
#include "tst_historycommand.moc"
