// Times new, copy and delete of an account in a large bank (100,000 accounts, 1,000,000
// statement lines) through the account list window, each until the list is painted again with
// the row concerned current, next to the same statements run with the bare SQLite library. Given
// a server (benchserver.h), the same on it too, beside SQLite.
#include "accounts/accountgrid.h"
#include "accounts/accountlistwindow.h"
#include "benchfolder.h"
#include "benchgoal.h"
#include "benchserver.h"
#include "benchtiming.h"
#include "store/accountrecords.h"
#include "store/accounttablemodel.h"
#include "store/changehistory.h"
#include "store/connection.h"
#include "store/connectionstring.h"
#include "store/historystatements.h"
#include "store/paths.h"
#include "store/sqldialect.h"
#include "store/statements.h"
#include "store/tablenames.h"
#include "widgets/messages.h"
#include "widgets/velmoraapplication.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <sqlite3.h>

namespace {
const int Accounts = 100000;
const int Lines = 1000000;
const int LinesOfCopied = 1000; // all owned by the last account; the rest spread over the others
const int Rounds = 11;
const QString BankCode = QStringLiteral("B99");

void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        qFatal("%s: %s", what, sqlite3_errmsg(db));
}

void execSql(sqlite3 *db, const QString &sql)
{
    check(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), db,
          qPrintable(sql.left(60)));
}

void writeBank(const QString &path)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
    const QString accounts = TableNames::quote(TableNames::accountTable(BankCode));
    const QString lines = TableNames::quote(TableNames::statementLineTable(BankCode));
    execSql(db, "BEGIN");
    execSql(db, "CREATE TABLE " + accounts +
                    " (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, OrderID INTEGER, "
                    "户名 TEXT, 账号 TEXT, 开户行 TEXT, 卡类型 TEXT, 开户日期 DATETIME, "
                    "余额 CURRENCY, 已销户 BOOLEAN, 备注 TEXT)");
    execSql(db, "CREATE TABLE " + lines +
                    " (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, 日期 DATETIME, "
                    "摘要 TEXT, 金额 CURRENCY, 余额 CURRENCY, 对方户名 TEXT)");
    execSql(db, "CREATE TABLE T_MoneyConfig (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                "F_BankCode TEXT, indexID INTEGER, 月费 CURRENCY DEFAULT 0, 限额 CURRENCY)");
    execSql(db, QStringLiteral("INSERT INTO %1 (indexID, OrderID, 户名, 账号, 开户行, 卡类型, "
                               "开户日期, 余额, 已销户, 备注) WITH RECURSIVE n(x) AS (SELECT 1 "
                               "UNION ALL SELECT x + 1 FROM n WHERE x < %2) SELECT x, x, "
                               "'客户' || x, printf('62880%014d', x), '第' || (x % 37) || '支行', "
                               "'借记卡', '2019-05-01T09:30:00', x * 7.5, x % 17 = 0, '' FROM n")
                    .arg(accounts)
                    .arg(Accounts));
    execSql(db, QStringLiteral("INSERT INTO %1 (indexID, 日期, 摘要, 金额, 余额, 对方户名) WITH "
                               "RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE "
                               "x < %2 - 1) SELECT CASE WHEN x < %3 THEN %4 ELSE x % (%4 - 1) + 1 "
                               "END, '2020-03-01T10:00:00', '摘要' || x, x * 0.01, x * 0.5, "
                               "'对方' || (x % 1000) FROM n")
                    .arg(lines)
                    .arg(Lines)
                    .arg(LinesOfCopied)
                    .arg(Accounts));
    // Another bank with the same numbers, so that the bank code has to pick the rows.
    execSql(db, QStringLiteral("INSERT INTO T_MoneyConfig (F_BankCode, indexID, 月费, 限额) "
                               "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n "
                               "WHERE x < %1) SELECT b, x, 1.5, 5000 FROM n, (SELECT '%2' AS b "
                               "UNION ALL SELECT 'B98')")
                    .arg(Accounts)
                    .arg(BankCode));
    execSql(db, "CREATE INDEX ix_lines ON " + lines + " (indexID)");
    execSql(db, "CREATE INDEX ix_money ON T_MoneyConfig (F_BankCode, indexID)");
    execSql(db, "COMMIT");
    sqlite3_close(db);
}

// The statements' texts and values as the program has them; returns the last row's first
// column (or the last insert's rowid) so that each step can feed the next.
qint64 runBare(sqlite3 *db, const SqlStatement &statement)
{
    sqlite3_stmt *prepared = nullptr;
    check(sqlite3_prepare_v2(db, statement.text.toUtf8().constData(), -1, &prepared, nullptr), db,
          "prepare");
    for (int i = 0; i < statement.values.size(); ++i) {
        const QVariant &value = statement.values.at(i);
        if (value.typeId() == QMetaType::QString) {
            const QByteArray bytes = value.toString().toUtf8();
            sqlite3_bind_text(prepared, i + 1, bytes.constData(), int(bytes.size()),
                              SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int64(prepared, i + 1, value.toLongLong());
        }
    }
    qint64 result = -1;
    int rc;
    while ((rc = sqlite3_step(prepared)) == SQLITE_ROW)
        result = sqlite3_column_int64(prepared, 0);
    check(rc, db, "step");
    sqlite3_finalize(prepared);
    return result >= 0 ? result : sqlite3_last_insert_rowid(db);
}

const SqlDialect &Sqlite()
{
    return SqlDialect::forDriver(QStringLiteral("QSQLITE"));
}
const QString RowId = QStringLiteral("rowid");

QStringList columns(sqlite3 *db, const QString &table, const QString &leftOut)
{
    sqlite3_stmt *prepared = nullptr;
    const QByteArray sql =
        (QStringLiteral("PRAGMA table_xinfo(") + TableNames::quote(table) + QLatin1Char(')'))
            .toUtf8();
    check(sqlite3_prepare_v2(db, sql.constData(), -1, &prepared, nullptr), db, "columns");
    QStringList names;
    while (sqlite3_step(prepared) == SQLITE_ROW) {
        const QString name =
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(prepared, 1)));
        if (sqlite3_column_int(prepared, 6) == 0 && name.compare(leftOut, Qt::CaseInsensitive))
            names << name;
    }
    sqlite3_finalize(prepared);
    return names;
}

// The same three steps timed each way: the window, the store alone, the bare library.
struct Times
{
    QList<Span> create, copy, remove;
};

void bareRound(sqlite3 *db, qint64 oldNumber, Times &times)
{
    const QString accounts = TableNames::accountTable(BankCode);
    const QString lines = TableNames::statementLineTable(BankCode);
    {
        times.create << timed([&] {
            execSql(db, "BEGIN");
            const qint64 rowid = runBare(db, Statements::insertAccount(Sqlite(), BankCode, RowId));
            columns(db, accounts, {});
            const qint64 number = runBare(db, Statements::maxAccountNumber(Sqlite(), BankCode)) + 1;
            runBare(db, Statements::setAccountNumber(Sqlite(), BankCode, RowId, rowid, number));
            runBare(db, Statements::insertMoneyConfig(Sqlite(), BankCode, number));
            runBare(db, HistoryStatements::insert(false, ChangeHistory::author(false),
                                                  {BankCode,
                                                   accounts,
                                                   rowid,
                                                   number,
                                                   QStringLiteral("insert"),
                                                   {},
                                                   {},
                                                   QStringLiteral("新增")}));
            execSql(db, "COMMIT");
        });

        qint64 copyNumber = 0;
        qint64 copyRowid = 0;
        times.copy << timed([&] {
            execSql(db, "BEGIN");
            const QStringList fields = columns(db, accounts, QStringLiteral("ID"));
            copyNumber = runBare(db, Statements::maxAccountNumber(Sqlite(), BankCode)) + 1;
            copyRowid = runBare(db, Statements::copyAccount(Sqlite(), BankCode, RowId, fields,
                                                            QStringLiteral("indexID"), copyNumber,
                                                            oldNumber));
            runBare(db, Statements::firstStatementLine(Sqlite(), BankCode, oldNumber));
            runBare(db, Statements::copyStatementLines(Sqlite(), BankCode, columns(db, lines, "ID"),
                                                       copyNumber, oldNumber));
            runBare(db, Statements::firstMoneyConfig(Sqlite(), oldNumber));
            runBare(db, Statements::copyMoneyConfig(Sqlite(), BankCode,
                                                    columns(db, "T_MoneyConfig", "ID"), copyNumber,
                                                    oldNumber));
            runBare(db, HistoryStatements::insert(false, ChangeHistory::author(false),
                                                  {BankCode,
                                                   accounts,
                                                   copyRowid,
                                                   copyNumber,
                                                   QStringLiteral("insert"),
                                                   {},
                                                   {},
                                                   QStringLiteral("复制")}));
            execSql(db, "COMMIT");
        });

        qint64 deleted = 0;
        times.remove << timed([&] {
            execSql(db, "BEGIN");
            deleted = runBare(db, Statements::accountNumber(Sqlite(), BankCode, RowId, copyRowid));
            runBare(db, HistoryStatements::lastId());
            // Each row goes to the history whole before it goes, as the store does it.
            const auto recorded = [&](const QString &table, const SqlStatement &remove) {
                const QString where = remove.text.section(QStringLiteral(" WHERE "), 1);
                runBare(db, HistoryStatements::insertDeleted(
                                false, ChangeHistory::author(false), BankCode, table, RowId,
                                QStringLiteral("indexID"), columns(db, table, {}),
                                {where, remove.values}));
                runBare(db, remove);
            };
            recorded(accounts, Statements::deleteAccount(BankCode, RowId, copyRowid));
            recorded(QStringLiteral("T_MoneyConfig"),
                     Statements::deleteMoneyConfig(Sqlite(), BankCode, deleted));
            recorded(lines, Statements::deleteStatementLines(Sqlite(), BankCode, deleted));
            runBare(db, HistoryStatements::lastId());
            execSql(db, "COMMIT");
        });
        if (deleted != copyNumber)
            qFatal("bare delete removed the wrong account");
    }
}

// Rows of the table, on the engine the program uses; with a number, of that account only.
qint64 rowsOf(const QString &table, qint64 number = -1)
{
    QString sql = QStringLiteral("SELECT count(*) FROM ") + TableNames::quote(table);
    if (number >= 0)
        sql += QStringLiteral(" WHERE %1=%2")
                   .arg(TableNames::quote(QStringLiteral("indexID")))
                   .arg(number);
    QSqlQuery query(Connection::open(Connection::accountsName()));
    if (!query.exec(sql) || !query.next())
        qFatal("cannot count: %s", qPrintable(sql));
    return query.value(0).toLongLong();
}

qint64 linesOf(qint64 number)
{
    return rowsOf(TableNames::statementLineTable(BankCode), number);
}

// The store's transactions alone, without the list updated.
void storeRound(qint64 oldNumber, Times &times)
{
    AccountRecords records(Connection::accountsName(), BankCode);
    times.create << timed([&] { records.createAccount(); });
    AccountRecords::Added copy;
    times.copy << timed([&] { copy = records.copyAccount(oldNumber); });
    times.remove << timed([&] { records.deleteAccount(copy.rowid); });
}

// What the message hook saw: the delete's question timed from the toolbar click.
struct Question
{
    QElapsedTimer clock;
    double cpuAtStart = 0;
    Span asked;
};

struct WindowTimes
{
    Times window, store, bare;
    QList<Span> questions;
    QList<Span> repaints; // the list painted again after a delete, with nothing changed
};

// New, copy and delete through the toolbar, through the store alone and, given its connection,
// through the bare library, on the engine the accounts connection opens. The ways take turns in
// each round, so that a busy spell of the machine falls on all of them alike; the rows the store
// and the bare library add stay out of the window's list.
WindowTimes windowRounds(Question &question, sqlite3 *bare = nullptr)
{
    auto form = std::make_unique<AccountListWindow>(Bank{QStringLiteral("测试银行"), BankCode});
    form->show();
    AccountGrid *grid = form->grid();
    grid->viewport()->grab();
    AccountTableModel *model = form->accountModel();
    // The rest of the keys come from the event loop, as for a user.
    while (!model->keysComplete())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (model->recordCount() != rowsOf(TableNames::accountTable(BankCode)))
        qFatal("the list holds %d rows", model->recordCount());

    // The toolbar, as the user reaches the commands.
    const auto click = [&form](const char *name) {
        form->findChild<QToolButton *>(QLatin1String(name))->click();
    };
    WindowTimes t;
    const auto painted = [&](auto step) {
        question.clock.start();
        question.cpuAtStart = threadCpuMs();
        step();
        grid->viewport()->grab(); // until the list is painted again
        return Span{question.clock.nsecsElapsed() / 1e6, threadCpuMs() - question.cpuAtStart};
    };
    for (int round = 0; round < Rounds; ++round) {
        const int before = model->recordCount();
        t.window.create << painted([&] { click("NewButton"); });
        click("SaveButton");
        if (model->recordCount() != before + 1)
            qFatal("new added no row");

        grid->setCurrentRow(model->rowOfKey(Accounts)); // the account with 1,000 lines
        const QString source = form->currentAccountNumber();
        t.window.copy << painted([&] { click("CopyButton"); });
        const QString copied = form->currentAccountNumber();
        if (copied == source)
            qFatal("the copy is not current");
        if (linesOf(copied.toLongLong()) != LinesOfCopied)
            qFatal("the copy lacks its lines");

        const Span remove = painted([&] { click("DeleteButton"); });
        t.questions << question.asked;
        t.window.remove << Span{remove.wall - question.asked.wall, remove.cpu - question.asked.cpu};
        if (linesOf(copied.toLongLong()))
            qFatal("the deleted copy left lines");
        if (model->recordCount() != before + 1)
            qFatal("delete left %d rows", model->recordCount());
        // The repaint the user must see after a delete, timed alone: the delete's reference is
        // the bare statements and this.
        t.repaints << timed([&] { grid->viewport()->grab(); });
        storeRound(Accounts, t.store);
        if (bare)
            bareRound(bare, Accounts, t.bare);
    }
    form->close();
    return t;
}

// Wall time is what the user waits for; CPU time is what the steps cost whatever else the
// machine runs, and is what the goal is judged by on a shared machine.
// Without a goal the line shows the ratio only: its goal is on another line.
void row(const char *what, const Span &w, const Span &s, const Span &b, bool withGoal = true)
{
    const double wall = w.wall / b.wall;
    const double cpu = w.cpu / b.cpu;
    std::printf("%-38s %6.1f %6.1f %6.1f %6.2f x | %6.1f %6.1f %6.1f %6.2f x  %s\n", what, w.wall,
                s.wall, b.wall, wall, w.cpu, s.cpu, b.cpu, cpu,
                withGoal ? goalText(1.2, goalVerdict(wall, cpu, 1.2)).constData()
                         : "(reference below)");
}

void row(const char *what, const QList<Span> &window, const QList<Span> &store,
         const QList<Span> &bare, bool withGoal = true)
{
    row(what, median(window), median(store), median(bare), withGoal);
}
// A server figure beside SQLite's: wall time is what the clerk waits for.
void beside(const char *what, const QList<Span> &server, const QList<Span> &sqlite)
{
    const double ratio = median(server).wall / median(sqlite).wall;
    std::printf("%-40s %9.1f ms %9.1f ms %7.2f x  %s\n", what, median(server).wall,
                median(sqlite).wall, ratio, goalText(3, goalVerdict(ratio, 3)).constData());
}

void measureOnServer(const WindowTimes &sqlite, Question &question)
{
    std::printf("\ncopying the bank to the server ...\n");
    std::fflush(stdout);
    BenchServer server;
    if (linesOf(Accounts) != LinesOfCopied)
        qFatal("the server's copied account has the wrong number of lines");
    const WindowTimes on = windowRounds(question);
    std::printf("\nthe same on PostgreSQL (%s, copied in %.1f s); median of %d rounds\n",
                qPrintable(server.where()), server.loadSeconds(), Rounds);
    std::printf("%-40s %12s %12s %8s\n", "", "server", "SQLite", "ratio");
    beside("new account, shown in the list", on.window.create, sqlite.window.create);
    beside("copy with 1,000 lines, shown", on.window.copy, sqlite.window.copy);
    beside("delete with 1,000 lines, list updated", on.window.remove, sqlite.window.remove);
    beside("  the question, until it shows", on.questions, sqlite.questions);
    beside("new, store only", on.store.create, sqlite.store.create);
    beside("copy, store only", on.store.copy, sqlite.store.copy);
    beside("delete, store only", on.store.remove, sqlite.store.remove);
}
} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    VelmoraApplication app(argc, argv);
    // Only the delete question may show; anything else means a failure. The delete is timed from
    // the answer: asking (the question names the accounts and counts their lines) waits for a
    // person anyway, and is timed on its own.
    Question question;
    Messages::setHook([&](QMessageBox &box) {
        if (box.standardButtons() != (QMessageBox::Ok | QMessageBox::Cancel))
            qFatal("unexpected message: %s %s", qPrintable(box.text()),
                   qPrintable(box.informativeText()));
        question.asked = {question.clock.nsecsElapsed() / 1e6, threadCpuMs() - question.cpuAtStart};
        return QMessageBox::Ok;
    });
    QElapsedTimer clock;

    QTemporaryDir dir;
    const QString database = makeProgramFolder(dir.path());
    std::printf("writing %d accounts, %d statement lines ...\n", Accounts, Lines);
    clock.start();
    writeBank(database);
    std::printf("written in %.1f s\n", clock.elapsed() / 1000.0);
    Paths::setBaseDir(dir.path());
    Connection::configure(
        Connection::accountsName(),
        ConnectionString::build(Paths::dataDir(), QStringLiteral("DATA\\mydb.MDB"), {}));

    if (linesOf(Accounts) != LinesOfCopied)
        qFatal("the copied account has the wrong number of lines");

    sqlite3 *bare = nullptr;
    check(sqlite3_open(database.toUtf8().constData(), &bare), bare, "open");
    // The history the program writes with every change, in the file it attaches.
    execSql(bare, QStringLiteral("ATTACH DATABASE '%1' AS history")
                      .arg(QFileInfo(database).absolutePath() + QStringLiteral("/history.db")));
    for (const QString &statement : HistoryStatements::createOnFile())
        execSql(bare, statement);
    const WindowTimes sqlite = windowRounds(question, bare);
    sqlite3_close(bare);
    Connection::release(Connection::accountsName());

    std::printf("\n%d accounts, %d statement lines; median of %d rounds; ms\n", Accounts, Lines,
                Rounds);
    std::printf("%-38s %6s %6s %6s %8s | %6s %6s %6s %8s\n", "", "window", "store", "bare", "w / b",
                "window", "store", "bare", "w / b");
    std::printf("%-38s %31s | %31s\n", "", "wall clock", "CPU of the thread");
    row("new account, shown in the list", sqlite.window.create, sqlite.store.create,
        sqlite.bare.create);
    row("copy with 1,000 lines, shown", sqlite.window.copy, sqlite.store.copy, sqlite.bare.copy);
    row("delete with 1,000 lines, list updated", sqlite.window.remove, sqlite.store.remove,
        sqlite.bare.remove, false);
    // The window must repaint the list after a delete; the bare statements do not.
    const Span repaint = median(sqlite.repaints);
    const Span bareDelete = median(sqlite.bare.remove);
    row("  against bare + the same repaint alone", median(sqlite.window.remove),
        median(sqlite.store.remove),
        {bareDelete.wall + repaint.wall, bareDelete.cpu + repaint.cpu});
    std::printf("%-38s %6.1f ms wall, %.1f ms CPU\n", "  the repaint alone", repaint.wall,
                repaint.cpu);
    const Span asked = median(sqlite.questions);
    std::printf("%-38s %6.1f ms wall, %.1f ms CPU (naming the accounts, counting lines)\n",
                "  the delete's question, until shown", asked.wall, asked.cpu);
    std::printf(
        "window: the toolbar command until the list is painted again (the row's key added\n"
        "or removed, no other key read; a delete from the answer to its question); store\n"
        "only: the transaction alone; bare: the same statements and transaction through the\n"
        "SQLite library.\n");
    std::fflush(stdout);
    if (BenchServer::requested())
        measureOnServer(sqlite, question);
    return 0;
}
