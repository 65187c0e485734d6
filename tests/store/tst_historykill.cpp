/*
 * Checks that account changes and their history rows commit together even when the writing process
 * is killed at random moments. The same executable runs in two roles. Given the writer flag and a
 * folder, main runs changeForever, which in an endless loop edits account 1's name, copies the
 * account and deletes the copy. Otherwise QTest runs the test, which builds the database from
 * Schema and lets KillHarness start and kill that child repeatedly. After each kill the check
 * lambda reads the tables and the history through column and returns a message at the first
 * mismatch.
 */
#include "fixture.h"
#include "killharness.h"
#include "store/accountrecords.h"
#include "store/accounttablemodel.h"
#include "store/apperror.h"
#include "store/connection.h"
#include "store/connectionstring.h"
#include "store/paths.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <cstdio>

namespace {
// Passed as the child's first argument; main compares argv[1] with it to choose the writer role.
const char writerFlag[] = "--change-with-history";
const QString BankCode = QStringLiteral("B01");
// Matches the 300 of the recursive insert in Schema; the delete check relies on each account
// having exactly this many lines plus its account row and its money row.
const int LineCount = 300;

// Seeds one account (indexID 1, name 'start') with 300 detail lines and one money row; 'start' is
// also the name the check expects while no name change is recorded.
const char Schema[] =
    "CREATE TABLE \"帐户_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "户名 TEXT, 备注 TEXT);\n"
    "INSERT INTO \"帐户_B01\" (indexID, 户名, 备注) VALUES (1, 'start', '原户');\n"
    "CREATE TABLE \"帐户明细_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "摘要 TEXT, 金额 CURRENCY);\n"
    "CREATE INDEX ix_lines_b01 ON \"帐户明细_B01\" (indexID);\n"
    "INSERT INTO \"帐户明细_B01\" (indexID, 摘要, 金额) WITH RECURSIVE n(x) AS "
    "(SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 300) SELECT 1, 'line' || x, x FROM n;\n"
    "CREATE TABLE T_MoneyConfig (ID INTEGER PRIMARY KEY AUTOINCREMENT, F_BankCode TEXT, "
    "indexID INTEGER, 月费 CURRENCY);\n"
    "INSERT INTO T_MoneyConfig (F_BankCode, indexID, 月费) VALUES ('B01', 1, 12);\n";

// Thrown by column and by the checks, and turned into the message the check returns.
struct CheckFailed
{
    QString what;
};

// Runs one query on the accounts connection and returns its first column as text, writing NULL for
// null values; a failing query throws CheckFailed with the driver's message and the SQL.
QStringList column(const QString &sql)
{
    QSqlQuery query(Connection::open(Connection::accountsName()));
    if (!query.exec(sql))
        throw CheckFailed{query.lastError().text() + QStringLiteral(": ") + sql};
    QStringList values;
    while (query.next())
        values << (query.isNull(0) ? QStringLiteral("NULL") : query.value(0).toString());
    return values;
}

// Drops row order so that query results can be compared as sets.
QSet<QString> asSet(const QStringList &values)
{
    return QSet<QString>(values.cbegin(), values.cend());
}

// The child: an edit, a copy and the copy's delete, in turn, until it is killed.
int changeForever(const QString &dir)
{
    // Points the paths and the accounts connection at the folder given on the command line, so the
    // child writes the database the parent checks.
    Paths::setBaseDir(dir);
    Connection::configure(Connection::accountsName(),
                          ConnectionString::build(dir, QStringLiteral("DATA\\mydb.MDB"), {}));
    try {
        AccountRecords records(Connection::accountsName(), BankCode);
        AccountTableModel model(Connection::accountsName());
        model.open(QStringLiteral("帐户_B01"));
        const int name = model.fieldIndex(QStringLiteral("户名"));
        // Prefixing each name with the start time in milliseconds makes the names written by
        // different child processes differ.
        const QString run = QString::number(QDateTime::currentMSecsSinceEpoch());
        KillHarness::announceReady();
        for (int i = 0;; ++i) {
            // Reloads on each pass so that row 0 holds what the previous pass committed before it
            // is edited again.
            model.reload();
            model.setData(model.index(0, name), run + QLatin1Char('-') + QString::number(i));
            model.post();
            const AccountRecords::Added copy = records.copyAccount(1);
            // Each pass ends with no copy left; only a kill between the copy and its delete leaves
            // one behind, and the check must then find it recorded.
            records.deleteAccount(copy.rowid);
        }
    } catch (const AppError &error) {
        // A store error ends the child with status 1 and its message on stderr; otherwise the loop
        // ends only when the process is killed.
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
}
} // namespace

class TestHistoryKill : public QObject
{
    Q_OBJECT

private slots:
    void changes_killedAtAnyMoment_committedWithTheirHistoryOnly();
};

void TestHistoryKill::changes_killedAtAnyMoment_committedWithTheirHistoryOnly()
{
    Fixture fixture;
    fixture.writeAccounts(Schema);
    fixture.connect();
    int edits = 0, copiesLeft = 0;
    // Called after each kill, and its round argument is unused; edits is overwritten with the
    // latest count, while copiesLeft adds up the copies found over all rounds.
    const auto check = [&](int) -> QString {
        try {
            // The account's name is what its newest history row says it became.
            const QStringList name =
                column(QStringLiteral("SELECT \"户名\" FROM \"帐户_B01\" WHERE \"indexID\" = 1"));
            // With no name history yet, the expected name is the seeded 'start'.
            const QString expected =
                column(QStringLiteral("SELECT new_value FROM history.changes WHERE account = 1 "
                                      "AND field = '户名' ORDER BY id DESC LIMIT 1"))
                    .value(0, QStringLiteral("start"));
            if (name != QStringList{expected})
                throw CheckFailed{QStringLiteral("the name is [%1], the history says %2")
                                      .arg(name.join(", "), expected)};
            edits = int(column(QStringLiteral("SELECT count(*) FROM history.changes WHERE "
                                              "field = '户名'"))
                            .value(0)
                            .toInt());
            // A copy is there exactly when its insert is recorded and its delete is not.
            const QSet<QString> present = asSet(column(
                QStringLiteral("SELECT \"indexID\" FROM \"帐户_B01\" WHERE \"indexID\" <> 1")));
            // Copies take the number the last one freed: count each number's inserts and
            // deletes.
            const QSet<QString> recorded = asSet(column(QStringLiteral(
                "SELECT account FROM history.changes WHERE tablename = '帐户_B01' AND action IN "
                "('insert', 'delete') GROUP BY account HAVING sum(CASE WHEN action = 'insert' "
                "THEN 1 ELSE -1 END) <> 0")));
            if (present != recorded)
                throw CheckFailed{
                    QStringLiteral("copies there [%1], recorded [%2]")
                        .arg(QStringList(present.cbegin(), present.cend()).join(","),
                             QStringList(recorded.cbegin(), recorded.cend()).join(","))};
            copiesLeft += int(present.size());
            // Every delete recorded took all of the account's lines and its money row along.
            const QStringList partial = column(
                QStringLiteral(
                    "SELECT account FROM history.changes WHERE action = 'delete' GROUP BY account "
                    "HAVING count(*) % %1 <> 0")
                    .arg(LineCount + 2));
            if (!partial.isEmpty())
                throw CheckFailed{QStringLiteral("deletes recorded in part: accounts [%1]")
                                      .arg(partial.join(", "))};
        } catch (const CheckFailed &failure) {
            return failure.what;
        }
        return {};
    };

    KillHarness::Options options;
    // Asks for 60 kills with delays up to 300000 µs (0.3 s) inside a 20 s budget; a run that stops
    // earlier must still reach the harness's default minimum of rounds.
    options.rounds = 60;
    options.maxDelayUs = 300000;
    options.budgetMs = 20000;
    const KillHarness::Result result =
        KillHarness::run({QString::fromLatin1(writerFlag), fixture.dir()}, options, check);
    qInfo("%d kills (seed %u): %d edits recorded, copies left by a kill %d", result.rounds,
          result.seed, edits, copiesLeft);
    QVERIFY2(result.failure.isEmpty(), qPrintable(result.failure));
    QVERIFY(result.rounds >= KillHarness::Options().minimumRounds);
    // Fails a run in which no edit ever committed, since the other checks would then pass with
    // nothing to compare.
    QVERIFY(edits > 0);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The child is started with exactly the flag and the fixture folder; any other command line
    // runs the tests.
    if (argc == 3 && qstrcmp(argv[1], writerFlag) == 0)
        return changeForever(QString::fromLocal8Bit(argv[2]));
    TestHistoryKill test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_historykill.moc"
