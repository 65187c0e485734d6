// The change history's own cost: an edit, a new account, a copy and a delete of an account
// with 1,000 statement lines, each with the history written and with it switched off (a switch
// only this build has); the undo of that delete beside the delete; and one account's history
// read among 1,000,000 history rows beside the bare read of a 100,000-account table.
#include "benchfolder.h"
#include "benchgoal.h"
#include "benchtiming.h"
#include "store/accountrecords.h"
#include "store/accounttablemodel.h"
#include "store/changehistory.h"
#include "store/connection.h"
#include "store/connectionstring.h"
#include "store/historyreader.h"
#include "store/historystatements.h"
#include "store/paths.h"
#include "store/undorunner.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

namespace {
// The bank code; the table names in writeBank spell it out.
const QString Bank = QStringLiteral("B01");
constexpr int Accounts = 100000;
// All 1,000 statement lines belong to indexID 1.
constexpr int Lines = 1000;
// Spread as x % Accounts + 1, so each of the 100,000 accounts gets 10 history rows.
constexpr int HistoryRows = 1000000;
constexpr int Rounds = 9;

// Aborts with SQLite's message and the first 200 characters of the SQL.
void exec(sqlite3 *db, const QString &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK)
        qFatal("%s: %s", error, qPrintable(sql.left(200)));
}

void writeBank(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // One transaction writes 100,000 accounts and the 1,000 lines of account 1, both through
    // recursive CTEs. It also adds one T_MoneyConfig row for that account and indexes every table
    // on indexID.
    exec(db, QStringLiteral(
                 "BEGIN;"
                 "CREATE TABLE \"帐户_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID "
                 "INTEGER, 户名 TEXT, 开户行 TEXT, 帐号 TEXT, 余额 CURRENCY, 开户日期 DATETIME, "
                 "备注 TEXT);"
                 "INSERT INTO \"帐户_B01\" (indexID, 户名, 开户行, 帐号, 余额, 开户日期, 备注) "
                 "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < %1) "
                 "SELECT x, '户名' || x, '某某银行某某支行', printf('6222%012d', x), x * 1.25, "
                 "'2010-01-01T00:00:00', '备注' || x FROM n;"
                 "CREATE INDEX ix_accounts ON \"帐户_B01\" (indexID);"
                 "CREATE TABLE \"帐户明细_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID "
                 "INTEGER, 日期 DATETIME, 摘要 TEXT, 金额 CURRENCY);"
                 "CREATE INDEX ix_lines ON \"帐户明细_B01\" (indexID);"
                 "INSERT INTO \"帐户明细_B01\" (indexID, 日期, 摘要, 金额) WITH RECURSIVE n(x) AS "
                 "(SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < %2) SELECT 1, "
                 "'2020-01-01T10:00:00', '转账 ' || x, x * 0.5 FROM n;"
                 "CREATE TABLE T_MoneyConfig (ID INTEGER PRIMARY KEY AUTOINCREMENT, F_BankCode "
                 "TEXT, indexID INTEGER, 月费 CURRENCY);"
                 "CREATE INDEX ix_money ON T_MoneyConfig (F_BankCode, indexID);"
                 "INSERT INTO T_MoneyConfig (F_BankCode, indexID, 月费) VALUES ('B01', 1, 2);"
                 "COMMIT;")
                 .arg(Accounts)
                 .arg(Lines));
    // A history of a million changes, spread over the accounts.
    exec(db, QStringLiteral("ATTACH DATABASE '%1' AS history")
                 .arg(QFileInfo(path).absolutePath() + QStringLiteral("/history.db")));
    // Creates the history tables in the attached file, so the history sits beside the bank
    // database.
    for (const QString &statement : HistoryStatements::createOnFile())
        exec(db, statement);
    // The arguments are filled in first, then %% becomes SQL's modulo operator. For example, x =
    // 4241 gives rowkey and account 4242.
    exec(db, QStringLiteral("INSERT INTO history.changes (at, who, bank, tablename, rowkey, "
                            "account, action, field, old_value, new_value) WITH RECURSIVE "
                            "n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < %1) "
                            "SELECT '2025-01-01T00:00:00.000Z', 'clerk@pc', 'B01', '帐户_B01', "
                            "x %% %2 + 1, x %% %2 + 1, 'update', '户名', 'old' || x, 'new' || x "
                            "FROM n")
                 .arg(HistoryRows)
                 .arg(Accounts)
                 .replace(QStringLiteral("%%"), QStringLiteral("%")));
    sqlite3_close(db);
}

// The bare library reading every row of the account table, every column.
Span bareTableRead(const QString &path)
{
    // The open and close stay outside the timing; only the statement is timed.
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    const Span span = timed([&] {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM \"帐户_B01\"", -1, &statement, nullptr);
        qint64 bytes = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(statement); ++i)
                bytes += sqlite3_column_bytes(statement, i);
        }
        sqlite3_finalize(statement);
        if (bytes == 0)
            qFatal("the account table is empty");
    });
    sqlite3_close(db);
    return span;
}

struct Figures
{
    QList<Span> edit, create, copy, remove, undo;
};

// History is switched before each step. The new account is deleted untimed. The copy's delete is
// timed and, with history on, undone, and the restored keys are deleted again so every round
// starts from the same table.
void round(AccountTableModel &model, bool history, Figures &figures, int round)
{
    ChangeHistory::setEnabled(history);
    AccountRecords records(Connection::accountsName(), Bank);
    const int name = model.fieldIndex(QStringLiteral("户名"));
    figures.edit << timed([&] {
        // The value holds the round and the flag, so every edit is a real change. Round 3 with
        // history writes 改名31, and without history 改名30.
        model.setData(model.index(0, name), QStringLiteral("改名%1%2").arg(round).arg(history));
        model.post();
    });
    AccountRecords::Added added;
    figures.create << timed([&] { added = records.createAccount(); });
    records.deleteAccount(added.rowid);
    AccountRecords::Added copy;
    figures.copy << timed([&] { copy = records.copyAccount(1); });
    figures.remove << timed([&] { records.deleteAccount(copy.rowid); });
    // Without history there is no delete to take back.
    if (!history)
        return;
    const UndoStep step =
        UndoStep::removed(Bank, records.lastDeleted().first, records.lastDeleted().last,
                          records.lastDeleted().numbers, QStringLiteral("删除"));
    UndoStep back;
    figures.undo << timed([&] { back = UndoRunner(Connection::accountsName()).takeBack(step); });
    records.deleteAccounts(back.keys);
}

// Medians of each list, with wall and CPU ratios judged against the goal together.
void line(const char *what, const QList<Span> &with, const QList<Span> &without, double goal)
{
    const Span a = median(with);
    const Span b = median(without);
    const double wall = a.wall / b.wall;
    const double cpu = a.cpu / b.cpu;
    std::printf("%-44s %9.2f ms beside %9.2f ms: %.2fx (cpu %.2fx)  %s\n", what, a.wall, b.wall,
                wall, cpu, goalText(goal, goalVerdict(wall, cpu, goal)).constData());
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString database = makeProgramFolder(dir.path());
    std::printf("writing %d accounts, %d lines, %d history rows ...\n", Accounts, Lines,
                HistoryRows);
    writeBank(database);
    Paths::setBaseDir(dir.path());
    Connection::configure(
        Connection::accountsName(),
        ConnectionString::build(Paths::dataDir(), QStringLiteral("DATA\\mydb.MDB"), {}));

    AccountTableModel model(Connection::accountsName());
    model.open(QStringLiteral("帐户_B01"));
    Figures with, without;
    // Each round with history is followed by one without.
    for (int i = 0; i < Rounds; ++i) {
        // Turns taken, so that a busy spell of the machine falls on both alike.
        round(model, true, with, i);
        round(model, false, without, i);
    }
    // Switched back on for the reads below.
    ChangeHistory::setEnabled(true);
    line("edit, history beside none", with.edit, without.edit, 1.15);
    line("new account, history beside none", with.create, without.create, 1.15);
    line("copy with 1,000 lines, history beside none", with.copy, without.copy, 1.15);
    line("delete with 1,000 lines, history beside none", with.remove, without.remove, 1.5);
    // Both figures come from the rounds with history.
    line("undo of that delete beside the delete", with.undo, with.remove, 1.5);

    QList<Span> reads, bare;
    for (int i = 0; i < Rounds; ++i) {
        reads << timed([&] {
            // Accounts 4242 to 4250, each with 10 history rows among the 1,000,000.
            if (HistoryReader(Connection::accountsName()).account(Bank, 4242 + i).isEmpty())
                qFatal("no history read");
        });
        bare << bareTableRead(database);
    }
    std::printf("(%d history rows; the 100,000-account table read whole by the bare library)\n",
                HistoryRows);
    // One account's history should cost at most a tenth of reading the whole table.
    line("one account's history beside the table read", reads, bare, 0.1);
    Connection::release(Connection::accountsName());
    return 0;
}
