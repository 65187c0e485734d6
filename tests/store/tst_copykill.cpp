#include "fixture.h"
#include "killharness.h"
#include "store/accountrecords.h"
#include "store/apperror.h"
#include "store/connection.h"
#include "store/connectionstring.h"
#include "store/paths.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <algorithm>
#include <cstdio>

namespace {
const char writerFlag[] = "--copy-and-delete";
const QString BankCode = QStringLiteral("B01");
const qint64 Original = 1;
const qint64 Bystander = 2; // never copied or deleted: no operation may touch it
const int LineCount = 5000;

// Copies take number 3 first, which another bank's money row already holds: deleting a copy
// must leave that row alone.
const char Schema[] =
    "CREATE TABLE \"帐户_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "户名 TEXT, 余额 CURRENCY, 开户日期 DATETIME, 备注 TEXT);\n"
    "INSERT INTO \"帐户_B01\" (indexID, 户名, 余额, 开户日期, 备注) VALUES "
    "(1, '张三', 1234.56, '2003-04-05T00:00:00', '原户'), "
    "(2, '李四', 7, '2001-01-01T00:00:00', '旁观');\n"
    "CREATE TABLE \"帐户明细_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "日期 DATETIME, 摘要 TEXT, 金额 CURRENCY);\n"
    "CREATE INDEX ix_lines_b01 ON \"帐户明细_B01\" (indexID);\n"
    "INSERT INTO \"帐户明细_B01\" (indexID, 日期, 摘要, 金额) WITH RECURSIVE n(x) AS "
    "(SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 5000) "
    "SELECT 1, printf('2004-%02d-%02dT10:00:00', 1 + x % 12, 1 + x % 28), "
    "printf('第%05d笔 转账 %s', x, substr('往来款项备注往来款项备注往来款项备注往来款项备注', "
    "1, 4 + x % 20)), x * 0.25 - 300 FROM n;\n"
    "INSERT INTO \"帐户明细_B01\" (indexID, 日期, 摘要, 金额) VALUES "
    "(2, '2001-02-03T00:00:00', '旁观一', 1), (2, '2001-02-04T00:00:00', '旁观二', 2);\n"
    "CREATE TABLE T_MoneyConfig (ID INTEGER PRIMARY KEY AUTOINCREMENT, F_BankCode TEXT, "
    "indexID INTEGER, 月费 CURRENCY DEFAULT 2.5, 备注 TEXT);\n"
    "CREATE INDEX ix_money ON T_MoneyConfig (F_BankCode, indexID);\n"
    "INSERT INTO T_MoneyConfig (F_BankCode, indexID, 月费, 备注) VALUES "
    "('B01', 1, 12.5, '原户'), ('B01', 2, 3, '旁观'), ('B02', 3, 99, '他行'), "
    "('B02', 1, 44, '他行');\n";

// What no kill may change: both fixed accounts, their lines and every money row that is not
// a copy's.
const char FixedAccounts[] = "SELECT * FROM \"帐户_B01\" WHERE indexID IN (1, 2) ORDER BY ID";
const char FixedMoney[] = "SELECT * FROM T_MoneyConfig WHERE NOT (F_BankCode = 'B01' AND indexID "
                          "NOT IN (1, 2)) ORDER BY ID";
// The fixed accounts' lines are kept aside in a second file and compared in SQL: fetching
// 5,000 rows every round would cost the instrumented build a second.
const char KeepLines[] =
    "CREATE TABLE kept.lines AS SELECT * FROM \"帐户明细_B01\" WHERE indexID IN (1, 2)";
// Their count, and how many of them are not among the kept ones (IDs are unique).
const char ChangedLines[] =
    "SELECT (SELECT count(*) FROM \"帐户明细_B01\" WHERE indexID IN (1, 2)), (SELECT count(*) "
    "FROM (SELECT * FROM \"帐户明细_B01\" WHERE indexID IN (1, 2) EXCEPT SELECT * FROM "
    "kept.lines))";

struct CheckFailed
{
    QString what;
};

// Each row's values joined by '|', NULL spelled out; a failed statement throws CheckFailed.
QStringList rows(QSqlDatabase db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw CheckFailed{query.lastError().text() + QStringLiteral(": ") + sql};
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw CheckFailed{query.lastError().text() + QStringLiteral(": ") + sql};
    QStringList result;
    while (query.next()) {
        QStringList cells;
        for (int i = 0; i < query.record().count(); ++i)
            cells << (query.isNull(i) ? QStringLiteral("NULL") : query.value(i).toString());
        result << cells.join(QLatin1Char('|'));
    }
    return result;
}

QString firstDifference(const QStringList &want, const QStringList &got)
{
    for (qsizetype i = 0; i < std::min(want.size(), got.size()); ++i) {
        if (want.at(i) != got.at(i))
            return QStringLiteral("row %1 is \"%2\", was \"%3\"").arg(i).arg(got.at(i), want.at(i));
    }
    return QStringLiteral("%1 rows, were %2").arg(got.size()).arg(want.size());
}

// An account's own values, without ID and indexID, so that a copy compares equal.
QStringList accountValues(QSqlDatabase db, qint64 number)
{
    return rows(
        db, QStringLiteral("SELECT 户名, 余额, 开户日期, 备注 FROM \"帐户_B01\" WHERE indexID = ?"),
        {number});
}

QStringList moneyValues(QSqlDatabase db, qint64 number)
{
    return rows(db,
                QStringLiteral("SELECT 月费, 备注 FROM T_MoneyConfig WHERE F_BankCode = 'B01' AND "
                               "indexID = ?"),
                {number});
}

// A copy is whole when its row, all its lines and its one money row match the original's.
QString copyProblem(QSqlDatabase db, qint64 number)
{
    if (accountValues(db, number) != accountValues(db, Original))
        return QStringLiteral("copy %1 differs from the original").arg(number);
    const QStringList count =
        rows(db,
             QStringLiteral("SELECT count(*), count(DISTINCT 摘要) FROM \"帐户明细_B01\" WHERE "
                            "indexID = ?"),
             {number});
    // The original's summaries all differ: as many different lines as it has, none of them
    // foreign, are its lines.
    const QStringList strange = rows(
        db,
        QStringLiteral("SELECT 日期, 摘要, 金额 FROM \"帐户明细_B01\" WHERE indexID = ? EXCEPT "
                       "SELECT 日期, 摘要, 金额 FROM \"帐户明细_B01\" WHERE indexID = ?"),
        {number, Original});
    if (count != QStringList{QStringLiteral("%1|%1").arg(LineCount)} || !strange.isEmpty())
        return QStringLiteral(
                   "copy %1 has %2 statement lines (all|different), %3 not the original's")
            .arg(number)
            .arg(count.value(0))
            .arg(strange.size());
    const QStringList money = moneyValues(db, number);
    if (money != moneyValues(db, Original))
        return QStringLiteral("copy %1 has money rows [%2]").arg(number).arg(money.join(", "));
    return {};
}

// The child: copies the original and deletes the copy, in turn, until it is killed.
int copyAndDeleteForever(const QString &dir)
{
    Paths::setBaseDir(dir);
    Connection::configure(Connection::accountsName(),
                          ConnectionString::build(dir, QStringLiteral("DATA\\mydb.MDB"), {}));
    AccountRecords records(Connection::accountsName(), BankCode);
    try {
        // The copy a killed child left behind goes first, so the file does not grow.
        QList<qint64> leftOver;
        {
            QSqlQuery query(Connection::open(Connection::accountsName()));
            if (!query.exec(
                    QStringLiteral("SELECT ID FROM \"帐户_B01\" WHERE indexID NOT IN (1, 2)")))
                throw AppError(query.lastError().text());
            while (query.next())
                leftOver << query.value(0).toLongLong();
        }
        for (const qint64 rowid : leftOver)
            records.deleteAccount(rowid);
        KillHarness::announceReady();
        for (;;) {
            const AccountRecords::Added copy = records.copyAccount(Original);
            records.deleteAccount(copy.rowid);
        }
    } catch (const AppError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
}
} // namespace

class TestCopyKill : public QObject
{
    Q_OBJECT

private slots:
    void copyAndDelete_killedAtAnyMoment_leaveWholeAccountsOnly();
};

void TestCopyKill::copyAndDelete_killedAtAnyMoment_leaveWholeAccountsOnly()
{
    Fixture fixture;
    fixture.writeAccounts(Schema);
    const QString path = fixture.path(QStringLiteral("DATA/myDB.mdb"));
    const QString journal = path + QStringLiteral("-journal");

    // One round of what the child repeats, to spread the kill moments over a few of them.
    fixture.connect();
    qint64 cycleUs = 0;
    {
        AccountRecords records(Connection::accountsName(), BankCode);
        for (int i = 0; i < 2; ++i) {
            QElapsedTimer clock;
            clock.start();
            const AccountRecords::Added copy = records.copyAccount(Original);
            records.deleteAccount(copy.rowid);
            cycleUs = clock.nsecsElapsed() / 1000;
        }
    }
    Connection::release(Connection::accountsName());

    const QString checkName = QStringLiteral("killcheck");
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), checkName);
    db.setDatabaseName(path);
    QVERIFY(db.open());
    const QStringList fixedAccounts = rows(db, FixedAccounts);
    const QStringList fixedMoney = rows(db, FixedMoney);
    const QString keptPath = fixture.path(QStringLiteral("kept.db"));
    rows(db, QStringLiteral("ATTACH DATABASE ? AS kept"), {keptPath});
    rows(db, KeepLines);
    const QStringList unchangedLines{QStringLiteral("%1|0").arg(LineCount + 2)};
    QCOMPARE(rows(db, ChangedLines), unchangedLines);
    db.close();

    int interrupted = 0, withCopy = 0, withoutCopy = 0;
    const auto check = [&](int) -> QString {
        // A journal left behind means the kill came inside a transaction; opening rolls it back.
        if (QFileInfo(journal).size() > 0)
            ++interrupted;
        if (!db.open())
            return QStringLiteral("the database does not open: ") + db.lastError().text();
        QString problem;
        try {
            const QStringList integrity = rows(db, QStringLiteral("PRAGMA integrity_check"));
            if (integrity != QStringList{QStringLiteral("ok")})
                throw CheckFailed{QStringLiteral("integrity check: ") +
                                  integrity.mid(0, 5).join("; ")};
            if (const QStringList got = rows(db, FixedAccounts); got != fixedAccounts)
                throw CheckFailed{QStringLiteral("fixed accounts: ") +
                                  firstDifference(fixedAccounts, got)};
            rows(db, QStringLiteral("ATTACH DATABASE ? AS kept"), {keptPath});
            if (const QStringList got = rows(db, ChangedLines); got != unchangedLines)
                throw CheckFailed{QStringLiteral("the fixed accounts' statement lines changed "
                                                 "(count|changed: %1)")
                                      .arg(got.join(", "))};
            if (const QStringList got = rows(db, FixedMoney); got != fixedMoney)
                throw CheckFailed{QStringLiteral("money rows not a copy's: ") +
                                  firstDifference(fixedMoney, got)};

            const QStringList numbers =
                rows(db, QStringLiteral("SELECT indexID FROM \"帐户_B01\" ORDER BY ID"));
            QSet<QString> seen;
            for (const QString &number : numbers) {
                if (number == QLatin1String("NULL") || seen.contains(number))
                    throw CheckFailed{
                        QStringLiteral("account numbers [%1]").arg(numbers.join(", "))};
                seen.insert(number);
                const qint64 value = number.toLongLong();
                if (value == Original || value == Bystander)
                    continue;
                if (const QString copy = copyProblem(db, value); !copy.isEmpty())
                    throw CheckFailed{copy};
            }
            ++(numbers.size() > 2 ? withCopy : withoutCopy);

            const QStringList orphanLines =
                rows(db, QStringLiteral("SELECT DISTINCT indexID FROM \"帐户明细_B01\" WHERE "
                                        "indexID NOT IN (SELECT indexID FROM \"帐户_B01\")"));
            const QStringList orphanMoney = rows(
                db, QStringLiteral("SELECT DISTINCT indexID FROM T_MoneyConfig WHERE F_BankCode = "
                                   "'B01' AND indexID NOT IN (SELECT indexID FROM \"帐户_B01\")"));
            if (!orphanLines.isEmpty() || !orphanMoney.isEmpty())
                throw CheckFailed{QStringLiteral("left behind for numbers without an account: "
                                                 "statement lines [%1], money rows [%2]")
                                      .arg(orphanLines.join(", "), orphanMoney.join(", "))};
        } catch (const CheckFailed &failure) {
            problem = failure.what;
        }
        db.close();
        return problem;
    };

    KillHarness::Options options;
    options.rounds = 150;
    options.maxDelayUs = int(std::clamp<qint64>(3 * cycleUs, 2000, 2000000));
    QElapsedTimer clock;
    clock.start();
    const KillHarness::Result result =
        KillHarness::run({QString::fromLatin1(writerFlag), fixture.dir()}, options, check);
    qInfo("%d kills in %lld ms, each within %d ms of the start (one copy and delete: %lld ms, "
          "seed %u): inside a transaction %d, a copy left %d, none left %d",
          result.rounds, clock.elapsed(), options.maxDelayUs / 1000, cycleUs / 1000, result.seed,
          interrupted, withCopy, withoutCopy);
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(checkName);
    QVERIFY2(result.failure.isEmpty(), qPrintable(result.failure));
    QVERIFY(result.rounds >= KillHarness::Options().minimumRounds);
    // Kills inside transactions, or the run proved nothing. Which side of a delete the kills
    // fall on is left to chance, so a one-sided run only warns rather than fail CI at random.
    QVERIFY(interrupted > 0);
    if (withCopy == 0 || withoutCopy == 0)
        qWarning("all kills fell on one side of a delete (seed %u)", result.seed);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], writerFlag) == 0)
        return copyAndDeleteForever(QString::fromLocal8Bit(argv[2]));
    TestCopyKill test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_copykill.moc"
