// Times the account list of a large bank (30 columns; 100,000 and 1,000,000 accounts, or the
// number given): opening the window (columns built, first rows painted), jumping to the last
// row, sorting, finding and reopening, with the resident memory of the process, next to a read
// of all rows with the bare SQLite library, and the larger bank beside the smaller. Given a
// server (benchserver.h), each size is measured on it too: beside SQLite, beside a read of all
// rows with the bare libpq library, and the program's copy beside psql's \copy.
#include "accounts/accountgrid.h"
#include "accounts/accountlistwindow.h"
#include "benchfolder.h"
#include "benchgoal.h"
#include "benchserver.h"
#include "benchserverfloor.h"
#include "benchtiming.h"
#include "store/accounttablemodel.h"
#include "store/connection.h"
#include "store/connectionstring.h"
#include "store/paths.h"
#include "store/tablenames.h"
#include "widgets/messages.h"
#include "widgets/velmoraapplication.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <sqlite3.h>
#include <time.h>

namespace {
// Number of windows measureList opens in turn. The first is reported on its own as the first open,
// and the median of all of them is the open time. The open at index Opens - 2 (the sixth of seven)
// times Ctrl+End straight after the first paint instead of waiting for the keys.
const int Opens = 7;
// Set by runSize before anything else reads it. writeBank writes this many rows, and every row
// check, find target and size test is measured against it.
int Accounts = 100000;
const QString BankCode = QStringLiteral("B99");

// The bank's whole account table, as the bare library reads it.
QByteArray wholeTableSql()
{
    // Shared by bareRead and writeCsv, so the bare read and the CSV for psql both cover exactly
    // the table the window lists.
    return (QStringLiteral("SELECT * FROM ") +
            TableNames::quote(TableNames::accountTable(BankCode)))
        .toUtf8();
}

// SQLITE_DONE and SQLITE_ROW count as success beside SQLITE_OK, so one helper can wrap open, exec,
// prepare and step alike. Any other code aborts the run with the connection's own message.
void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        qFatal("%s: %s", what, sqlite3_errmsg(db));
}

// 30 columns like a real bank's: keys, names, numbers, dates, money, flags, remarks.
void writeBank(const QString &path)
{
    // sqlite3_open fills the handle even when it fails, which lets check report the reason through
    // sqlite3_errmsg.
    sqlite3 *db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
    // ID plus eleven named columns makes twelve. The loop below adds nine pairs, giving the 30
    // columns the insert's 29 placeholders and the NULL fill.
    QString columns =
        QStringLiteral("ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
                       "OrderID INTEGER, 户名 TEXT, 账号 TEXT, 开户行 TEXT, "
                       "证件号码 TEXT, 卡类型 TEXT, 开户日期 DATETIME, 余额 CURRENCY, "
                       "已销户 BOOLEAN, 备注 TEXT");
    for (int i = 1; i <= 9; ++i)
        columns += QStringLiteral(", 资料%1 TEXT, 金额%1 CURRENCY").arg(i);
    // One exec runs both statements. It creates the bank's table and an empty T_MoneyConfig with
    // the two columns shown.
    const QString create = QStringLiteral("CREATE TABLE \"帐户_%1\" (%2); "
                                          "CREATE TABLE T_MoneyConfig (F_BankCode TEXT, "
                                          "indexID INTEGER);")
                               .arg(BankCode, columns);
    check(sqlite3_exec(db, create.toUtf8().constData(), nullptr, nullptr, nullptr), db, "create");
    // All inserts share one transaction. Without it SQLite would commit each of the up to
    // 1,000,000 rows on its own.
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    // NULL lets AUTOINCREMENT number ID. That leaves the 29 placeholders, bound as columns 1 to
    // 29, for the rest.
    QString insert = QStringLiteral("INSERT INTO \"帐户_%1\" VALUES (NULL").arg(BankCode);
    for (int i = 1; i < 30; ++i)
        insert += QStringLiteral(",?");
    insert += QLatin1Char(')');
    // Prepared once and reused for every row through bind, step and reset.
    sqlite3_stmt *statement = nullptr;
    check(sqlite3_prepare_v2(db, insert.toUtf8().constData(), -1, &statement, nullptr), db,
          "prepare");
    for (int n = 1; n <= Accounts; ++n) {
        // SQLITE_TRANSIENT makes SQLite copy the text. The QByteArray dies when the lambda
        // returns, before the step reads it.
        const auto text = [&](int column, const QString &value) {
            const QByteArray bytes = value.toUtf8();
            sqlite3_bind_text(statement, column, bytes.constData(), int(bytes.size()),
                              SQLITE_TRANSIENT);
        };
        // indexID and OrderID both equal n, so storage order, ID and these keys all agree.
        sqlite3_bind_int(statement, 1, n);
        sqlite3_bind_int(statement, 2, n);
        text(3, QStringLiteral("客户%1").arg(n));
        // The account number is 62880 followed by n padded to 14 digits. For n = 42 that gives
        // 6288000000000000042. findDigits searches for this same format.
        text(4, QStringLiteral("62880%1").arg(n, 14, 10, QLatin1Char('0')));
        text(5, QStringLiteral("青禾银行第%1支行").arg(n % 37));
        text(6, QStringLiteral("330102********%1").arg(n % 10000, 4, 10, QLatin1Char('0')));
        text(7, n % 3 ? QStringLiteral("借记卡") : QStringLiteral("存折"));
        // Month n % 12 + 1 and day n % 28 + 1 always give a valid date. For example, n = 40 gives
        // 2019-05-13.
        text(8, QStringLiteral("2019-%1-%2T09:30:00")
                    .arg(n % 12 + 1, 2, 10, QLatin1Char('0'))
                    .arg(n % 28 + 1, 2, 10, QLatin1Char('0')));
        // The product is taken in 64 bits because n * 7919 passes the int range once n exceeds
        // about 271,000. For n = 1 the balance is 79.19.
        sqlite3_bind_double(statement, 9, (qint64(n) * 7919 % 10000000) / 100.0);
        // Every 17th account is marked with a true flag; the rest are false.
        sqlite3_bind_int(statement, 10, n % 17 == 0);
        // Only every fifth row gets the remark text; the other four get an empty string.
        text(11, n % 5 ? QString() : QStringLiteral("工资卡，每月十日入账"));
        // Columns 12 to 29 alternate text and amount: i = 0 fills 12 and 13, and i = 8 fills 28
        // and 29.
        for (int i = 0; i < 9; ++i) {
            text(12 + 2 * i, QStringLiteral("资料%1-%2").arg(i).arg(n));
            // Each amount stays below 1,000.00 because the product is taken modulo 100000 before
            // dividing by 100.
            sqlite3_bind_double(statement, 13 + 2 * i, (qint64(n) * (i + 3) % 100000) / 100.0);
        }
        check(sqlite3_step(statement), db, "insert");
        // Reset readies the statement for the next row. Every placeholder is bound again in each
        // pass.
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
    // A row of these columns takes about 300 bytes; far more means the writer ran away.
    const qint64 size = QFileInfo(path).size();
    std::printf("written: %.1f MB, %.0f bytes a row\n", size / 1e6, double(size) / Accounts);
    // For 100,000 rows the file must lie between 10 MB and 100 MB. Anything outside 100 to 1,000
    // bytes a row stops the run.
    if (size < qint64(Accounts) * 100 || size > qint64(Accounts) * 1000)
        qFatal("the generated file holds %lld bytes for %d rows", size, Accounts);
}

// Takes the lower wall and the lower CPU independently, so the two halves may come from different
// runs.
Span best(const Span &a, const Span &b)
{
    return {qMin(a.wall, b.wall), qMin(a.cpu, b.cpu)};
}

// Every value of every row in its own type: the least any reader of all rows has to do.
Span bareRead(const QString &path)
{
    // The timing covers opening the file, preparing, stepping every row and closing, not just the
    // loop.
    return timed([&] {
        sqlite3 *db = nullptr;
        check(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), db,
              "open");
        sqlite3_stmt *statement = nullptr;
        const QByteArray sql = wholeTableSql();
        check(sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr), db, "prepare");
        const int columns = sqlite3_column_count(statement);
        qint64 rows = 0;
        qint64 bytes = 0;
        // Any step result other than SQLITE_ROW ends the loop, including an error. The row count
        // check below then catches a short read.
        while (sqlite3_step(statement) == SQLITE_ROW) {
            ++rows;
            for (int i = 0; i < columns; ++i) {
                switch (sqlite3_column_type(statement, i)) {
                case SQLITE_INTEGER:
                    // The & 1 and > 0 sums give every fetched value a use. Each value is still
                    // fetched in its own type.
                    bytes += sqlite3_column_int64(statement, i) & 1;
                    break;
                case SQLITE_FLOAT:
                    bytes += sqlite3_column_double(statement, i) > 0;
                    break;
                case SQLITE_NULL:
                    break;
                default:
                    // Asking for the text first makes sqlite3_column_bytes report the length of
                    // that text form.
                    sqlite3_column_text(statement, i);
                    bytes += sqlite3_column_bytes(statement, i);
                }
            }
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        // The read must see exactly Accounts rows. A byte total of zero would mean no text or blob
        // column was read.
        if (rows != Accounts || bytes == 0)
            qFatal("bare read saw %lld rows", rows);
    });
}

// Parses the VmRSS line of /proc/self/status, given in kB, into MB. For example, "VmRSS:   204800
// kB" gives 200.0. It returns -1 when the file cannot be opened or holds no such line.
double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

// Sends only a key press, synchronously through sendEvent, so the grid has acted on it when the
// call returns.
void key(QWidget *widget, int key, Qt::KeyboardModifiers modifiers = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &press);
}

void row(const char *what, const Span &span)
{
    std::printf("%-46s %9.1f ms %9.1f ms\n", what, span.wall, span.cpu);
}

// Divides wall by wall and CPU by CPU, and goalVerdict judges both against the goal. For example,
// a 300 ms sort beside a 500 ms bare read prints 0.60 x against 0.75.
void ratio(const char *what, const Span &value, const Span &reference, double goal)
{
    const double wall = value.wall / reference.wall;
    const double cpu = value.cpu / reference.cpu;
    std::printf("%-46s %9.2f x  %9.2f x   %s\n", what, wall, cpu,
                goalText(goal, goalVerdict(wall, cpu, goal)).constData());
}

// One figure for the comparison of the sizes, read back by the parent process.
void result(const char *name, const Span &span)
{
    // Exactly four space-separated words, the form runChild picks out of the child's output. Any
    // other line is passed through as text.
    std::printf("result %s %.3f %.3f\n", name, span.wall, span.cpu);
}

// Runs the event loop in 1 ms slices so the model can keep reading keys. It aborts if they are not
// all in after 60 seconds.
void waitForKeys(AccountTableModel *model)
{
    QElapsedTimer clock;
    clock.start();
    while (!model->keysComplete() && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    if (!model->keysComplete())
        qFatal("the key list was not completed");
}

// What the account list window costs, on whichever engine the accounts connection opens.
struct ListFigures
{
    // Each field is a wall and CPU pair in milliseconds from one step of measureList.
    Span firstOpen, open, keysDone, last, lastAtOnce, sort, unsort, find, findDigits, reopen;
    // Resident memory in MB, taken after the jump to the last row and again after sort, find and
    // reopen.
    double rssOpen = 0, rssEnd = 0;
    // The model's count of cached pages at the end, each of AccountTableModel::PageSize rows.
    int pages = 0;
};

ListFigures measureList()
{
    ListFigures figures;
    // The first open also pays for one-time set-up (fonts, styles); later opens are what a
    // user of a running program sees. Every open closes as the user would, saving the layout.
    std::unique_ptr<AccountListWindow> form;
    // Watches the current grid's viewport. It is reset before the old window goes, since that
    // viewport goes with it.
    std::unique_ptr<PaintWatch> painted;
    AccountGrid *grid = nullptr;
    QList<Span> opens;
    // Each pass closes the previous window the way a user would, then opens a new one.
    for (int i = 0; i < Opens; ++i) {
        if (form) {
            painted.reset();
            form->close();
            form.reset();
        }
        // The clock and CPU reading start outside timed, so keysDone counts the open plus the wait
        // for the keys.
        QElapsedTimer sinceOpen;
        sinceOpen.start();
        const double cpuAtOpen = threadCpuMs();
        // The timing covers construction, show and the grid's first paint.
        opens << timed([&] {
            form = std::make_unique<AccountListWindow>(Bank{QStringLiteral("测试银行"), BankCode});
            grid = form->grid();
            painted = std::make_unique<PaintWatch>(grid->viewport());
            form->show();
            painted->waitForPaint();
        });
        // Zero cached pages would mean the first paint showed no rows read from the table.
        if (grid->accountModel()->cachedPageCount() == 0)
            qFatal("no rows were read for the first paint");
        // In this pass the keys are not awaited and keysDone is not set. keysDone therefore holds
        // the last pass's figure, not a median.
        if (i == Opens - 2) {
            // Straight after the first paint, while the keys are still coming.
            grid->setFocus();
            figures.lastAtOnce = timed([&] {
                key(grid, Qt::Key_End, Qt::ControlModifier);
                painted->waitForPaint();
            });
            // Ctrl+End must land on row Accounts - 1, the last row counted from zero.
            if (grid->currentRow() != Accounts - 1)
                qFatal("Ctrl+End at once went to row %d", grid->currentRow());
        } else {
            waitForKeys(grid->accountModel());
            figures.keysDone = {sinceOpen.nsecsElapsed() / 1e6, threadCpuMs() - cpuAtOpen};
        }
        if (grid->model()->rowCount() != Accounts)
            qFatal("the grid shows %d rows", grid->model()->rowCount());
    }
    // The median includes the first, costlier open among its seven values.
    figures.firstOpen = opens.first();
    figures.open = median(opens);
    // The window left from the loop is the seventh, with all its keys read. Row 0 gives Ctrl+End
    // the whole distance to travel.
    grid->setFocus();
    grid->setCurrentRow(0);
    figures.last = timed([&] {
        key(grid, Qt::Key_End, Qt::ControlModifier);
        painted->waitForPaint();
    });
    if (grid->currentRow() != Accounts - 1)
        qFatal("Ctrl+End went to row %d", grid->currentRow());
    // Taken after the jump, so the pages read for the last rows are counted.
    figures.rssOpen = residentMb();

    QHeaderView *titles = grid->horizontalHeader();
    // The index of the column named 余额 in the model, used as the header section to click.
    const int money = grid->accountModel()->fieldIndex(QStringLiteral("余额"));
    figures.sort = timed([&] {
        // Emitting the header's click signal runs whatever the grid connected to a title click,
        // without a mouse event.
        titles->sectionClicked(money);
        painted->waitForPaint();
    });
    figures.unsort = timed([&] {
        // sort(-1) is the step the report calls going back to storage order.
        grid->accountModel()->sort(-1);
        painted->waitForPaint();
    });
    // Near the end: only the last account but one has it in its name. The best of three, as
    // for the bare read.
    // Digits (an account number) may be in the money and date columns too.
    const auto findNearTheEnd = [&](const QString &wanted) {
        // Starts high so the first best() keeps the first real timing.
        Span found{1e9, 1e9};
        for (int i = 0; i < 3; ++i) {
            // Each attempt starts from row 0, so findNext always searches forward over almost the
            // whole table.
            grid->setCurrentRow(0);
            found = best(found, timed([&] {
                             if (!grid->findNext(wanted))
                                 qFatal("find failed");
                             painted->waitForPaint();
                         }));
            // The wanted account is number Accounts - 1, which in ID order sits on row Accounts -
            // 2. For 100,000 accounts that is row 99,998.
            if (grid->currentRow() != Accounts - 2)
                qFatal("find went to row %d", grid->currentRow());
        }
        return found;
    };
    figures.find = findNearTheEnd(QStringLiteral("客户%1").arg(Accounts - 1));
    // The same row is sought by its account number, built exactly as writeBank built it.
    figures.findDigits =
        findNearTheEnd(QStringLiteral("62880%1").arg(Accounts - 1, 14, 10, QLatin1Char('0')));
    figures.reopen = timed([&] {
        // Times opening the account query again on the live window, up to the next paint.
        form->openAccountQuery();
        painted->waitForPaint();
    });
    figures.rssEnd = residentMb();
    figures.pages = grid->accountModel()->cachedPageCount();
    form.reset();
    return figures;
}

// The window opened with a cell file of 100,000 keys (one hides a column) beside the same
// opening without one, alternating, median of each.
void cellFileOpens()
{
    // The cell file lives at the path Paths gives for this bank.
    const QString path = Paths::cellFile(BankCode);
    QByteArray text = "[\xe7\x94\xa8\xe6\x88\xb7\xe5\x8d\x95\xe5\x85\x83\xe6\xa0\xbc]\r\n";
    // The text is built once, 100,000 numbered keys in CRLF lines, and written again before each
    // open that uses it.
    for (int i = 0; i < 100000; ++i)
        text += "\xe5\xad\x97\xe6\xae\xb5" + QByteArray::number(i) + "=1\r\n";
    text += "\xe5\xa4\x87\xe6\xb3\xa8=\r\n"; // 备注
    // Each open builds a new window, times it to the first paint and closes it. The unique_ptr
    // then destroys the window.
    const auto openOnce = [] {
        std::unique_ptr<AccountListWindow> form;
        const Span span = timed([&] {
            form = std::make_unique<AccountListWindow>(Bank{QStringLiteral("测试银行"), BankCode});
            PaintWatch painted(form->grid()->viewport());
            form->show();
            painted.waitForPaint();
        });
        form->close();
        return span;
    };
    QList<Span> with, without;
    // Five rounds alternate with and without the file, so a slow spell of the machine falls on
    // both. The file is removed after each "with" open and rewritten in the next round.
    for (int i = 0; i < 5; ++i) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            qFatal("cannot write the cell file");
        file.close();
        with << openOnce();
        QFile::remove(path);
        without << openOnce();
    }
    row("window open with a cell file of 100,000 keys", median(with));
    row("window open without a cell file", median(without));
    ratio("  with / without the cell file", median(with), median(without), 1.5);
}

// A server figure beside SQLite's: wall time is what the clerk waits for, and the server's
// own work is not in this process's CPU time.
void beside(const char *what, const Span &server, const Span &sqlite)
{
    // Only wall time is compared, against a goal of 3, since the server's work does not show in
    // this process's CPU time.
    const double ratio = server.wall / sqlite.wall;
    std::printf("%-46s %9.1f ms %9.1f ms %7.2f x  %s\n", what, server.wall, sqlite.wall, ratio,
                goalText(3, goalVerdict(ratio, 3)).constData());
}

// A server figure beside another of the same run, by the wall clock alone.
void serverRatio(const char *what, double value, double reference, double goal)
{
    // Wall time only, with its own goal given by the caller.
    const double ratio = value / reference;
    std::printf("%-46s %9.2f x               %s\n", what, ratio,
                goalText(goal, goalVerdict(ratio, goal)).constData());
}

// The account table as CSV, for psql's \copy: the floor the program's copy is set beside.
void writeCsv(const QString &database, const QString &path)
{
    // Writes values in SQLite's own types. Integers use %lld, floats use %.17g so a double reads
    // back unchanged, NULL becomes an empty field, and text is quoted with inner quotes doubled:
    // a"b becomes "a""b".
    sqlite3 *db = nullptr;
    check(sqlite3_open_v2(database.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), db,
          "open");
    sqlite3_stmt *statement = nullptr;
    const QByteArray sql = wholeTableSql();
    check(sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr), db, "prepare");
    FILE *out = std::fopen(path.toUtf8().constData(), "w");
    if (!out)
        qFatal("cannot write %s", qPrintable(path));
    const int columns = sqlite3_column_count(statement);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int i = 0; i < columns; ++i) {
            // A comma goes before every column but the first, so a row has 29 commas.
            if (i > 0)
                std::fputc(',', out);
            switch (sqlite3_column_type(statement, i)) {
            case SQLITE_INTEGER:
                std::fprintf(out, "%lld", sqlite3_column_int64(statement, i));
                break;
            case SQLITE_FLOAT:
                std::fprintf(out, "%.17g", sqlite3_column_double(statement, i));
                break;
            case SQLITE_NULL:
                break;
            default:
                std::fprintf(
                    out, "\"%s\"",
                    QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(statement, i)))
                        .replace("\"", "\"\"")
                        .constData());
            }
        }
        std::fputc('\n', out);
    }
    std::fclose(out);
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

// Takes the same list figures as runSize does on SQLite, this time while a BenchServer is alive.
// It sets them beside the SQLite figures, a bare libpq read of the table, and psql's \copy of the
// same rows.
void measureOnServer(const ListFigures &sqlite, const QString &database)
{
    // Made beforehand, not timed: psql's floor starts from the rows as text.
    const QString csv = QFileInfo(database).dir().filePath(QStringLiteral("accounts.csv"));
    // The CSV is written before the server exists and is not timed.
    writeCsv(database, csv);
    std::printf("\ncopying the bank to the server ...\n");
    std::fflush(stdout);
    // Its loadSeconds later reports how long the program's copy of the bank to the server took.
    BenchServer server;
    const ListFigures on = measureList();
    const BenchServerFloor floor(server.settings());
    const QString table =
        QStringLiteral("accounts.") + TableNames::quote(TableNames::accountTable(BankCode));
    // This first read is discarded, and the best of the next three is kept, as with the SQLite
    // bare read.
    floor.read(table, Accounts); // the table into the server's cache, as for the list
    Span bare = floor.read(table, Accounts);
    for (int i = 0; i < 2; ++i)
        bare = best(bare, floor.read(table, Accounts));
    // Creates an empty table shaped like the account table, then times psql copying the CSV into
    // it. The result is in seconds.
    const double psqlSeconds =
        floor.psqlCopy(QStringLiteral("CREATE TABLE accounts.copy_floor (LIKE %1)").arg(table),
                       QStringLiteral("accounts.copy_floor"), csv);
    QFile::remove(csv);

    std::printf("\n%d accounts on PostgreSQL (%s)\n", Accounts, qPrintable(server.where()));
    std::printf("%-46s %12s %12s %8s\n", "", "server", "SQLite", "ratio");
    // Only the 100,000 size is judged against SQLite's figures, with a goal of 3. Larger sizes
    // print the figures without a verdict.
    const bool small = Accounts <= 100000;
    const auto compare = [&](const char *what, const Span &onServer, const Span &onSqlite) {
        if (small) {
            beside(what, onServer, onSqlite);
        } else {
            // A million is judged against the server's own floor and its 100,000 below.
            std::printf("%-46s %9.1f ms %9.1f ms %7.2f x\n", what, onServer.wall, onSqlite.wall,
                        onServer.wall / onSqlite.wall);
        }
    };
    compare("window open: columns built, first rows shown", on.open, sqlite.open);
    compare("first open of the process", on.firstOpen, sqlite.firstOpen);
    compare("open until every key is read", on.keysDone, sqlite.keysDone);
    compare("jump to the last row (Ctrl+End), keys read", on.last, sqlite.last);
    compare("jump to the last row at once after opening", on.lastAtOnce, sqlite.lastAtOnce);
    compare("sort by a money column (title click)", on.sort, sqlite.sort);
    compare("back to storage order", on.unsort, sqlite.unsort);
    compare("find a text near the end (best of 3)", on.find, sqlite.find);
    compare("find an account number near the end", on.findDigits, sqlite.findDigits);
    compare("reopen the list", on.reopen, sqlite.reopen);
    // Sums this process's CPU for open, sort and find on each side.
    std::printf("%-46s %9.1f ms %9.1f ms   (this process's CPU: open, sort, find)\n", "",
                on.open.cpu + on.sort.cpu + on.find.cpu,
                sqlite.open.cpu + sqlite.sort.cpu + sqlite.find.cpu);
    std::printf("%-46s %9.1f ms\n", "bare libpq: read all rows, every value", bare.wall);
    serverRatio("  find a text / bare libpq read", on.find.wall, bare.wall, 0.5);
    serverRatio("  find a number / bare libpq read", on.findDigits.wall, bare.wall, 0.5);
    std::printf("%-46s %9.1f MB\n", "resident with the bank open", on.rssOpen);
    std::printf("%-46s %9.1f s %10.1f s\n", "the program's copy to the server; psql \\copy",
                server.loadSeconds(), psqlSeconds);
    serverRatio("  copy / psql \\copy of the same rows (CSV)", server.loadSeconds(), psqlSeconds,
                2);
    result("server_open", on.open);
    result("server_last", on.last);
    // The larger of the two resident sizes, in MB, is put in both slots of the Span so the result
    // line carries it as a figure.
    result("server_rss", {qMax(on.rssOpen, on.rssEnd), qMax(on.rssOpen, on.rssEnd)});
}

int runSize(int accounts)
{
    // Set first, because writeBank, the bare reads and every check in measureList read it.
    Accounts = accounts;
    refuseMessages();

    QTemporaryDir dir;
    // The database path inside the new program folder, which writeBank fills.
    const QString database = makeProgramFolder(dir.path());
    std::printf("writing %d accounts x 30 columns ...\n", Accounts);
    writeBank(database);
    Paths::setBaseDir(dir.path());
    // The accounts connection is configured from the data folder and the name DATA\mydb.MDB.
    // measureList's windows open the bank through it.
    Connection::configure(
        Connection::accountsName(),
        ConnectionString::build(Paths::dataDir(), QStringLiteral("DATA\\mydb.MDB"), {}));

    // The first read brings the file into the page cache and is discarded. The best of the next
    // three is the reference.
    bareRead(database); // file into the page cache, as for everything after it
    Span bare = bareRead(database);
    for (int i = 0; i < 2; ++i)
        bare = best(bare, bareRead(database));

    // Read before any window exists, as the baseline for the two later readings.
    const double rssBefore = residentMb();
    const ListFigures f = measureList();

    std::printf("\n%d accounts, 30 columns%30s %12s\n", Accounts, "wall", "CPU");
    row("bare SQLite: read all rows, every value", bare);
    row("window open: columns built, first rows shown", f.open);
    // The median open divided by the best bare read, for wall and CPU separately.
    std::printf("%-46s %9.2f x  %9.2f x   the bare read (median of %d opens)\n", "",
                f.open.wall / bare.wall, f.open.cpu / bare.cpu, Opens);
    row("first open of the process", f.firstOpen);
    row("open until every key is read", f.keysDone);
    row("jump to the last row (Ctrl+End), keys read", f.last);
    row("jump to the last row at once after opening", f.lastAtOnce);
    row("sort by a money column (title click)", f.sort);
    ratio("  sort / bare read", f.sort, bare, 0.75);
    row("back to storage order", f.unsort);
    row("find a text near the end (best of 3)", f.find);
    ratio("  find / bare read", f.find, bare, 0.5);
    row("find an account number near the end", f.findDigits);
    ratio("  find a number / bare read", f.findDigits, bare, 0.5);
    row("reopen the list", f.reopen);
    // The cell file comparison runs only for the 100,000 size.
    if (Accounts == 100000)
        cellFileOpens();
    std::printf("%-46s %9.1f MB\n", "resident with the bank open", f.rssOpen);
    std::printf("%-46s %9.1f MB\n", "resident before the window", rssBefore);
    std::printf("%-46s %9.1f MB\n", "resident after sort, find, reopen", f.rssEnd);
    std::printf("%-46s %9d pages of %d rows\n", "rows kept in memory", f.pages,
                AccountTableModel::PageSize);
    result("open", f.open);
    result("last", f.last);
    result("rss", {qMax(f.rssOpen, f.rssEnd), qMax(f.rssOpen, f.rssEnd)});
    // stdout to the parent is a pipe and so buffered. Flushing keeps the SQLite report and its
    // result lines even if the server part stops the process with qFatal.
    std::fflush(stdout);

    // The server part runs only when BenchServer says one was requested.
    if (BenchServer::requested())
        measureOnServer(f, database);
    Connection::release(Connection::accountsName());
    return 0;
}

// Each size in a process of its own, so that neither inherits the other's memory.
QHash<QString, Span> runChild(const QString &program, int accounts)
{
    QProcess child;
    // The child's errors pass straight through to this process's stderr. Its stdout is captured
    // for parsing.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, {QString::number(accounts)});
    // No time limit: a run of a million accounts waits as long as it needs.
    if (!child.waitForStarted() || !child.waitForFinished(-1))
        qFatal("cannot run %s", qPrintable(program));
    QHash<QString, Span> results;
    // Lines of the form "result name wall cpu" go into the map by name. Every other line is
    // printed, but only after the child has finished.
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = line.trimmed().split(' ');
        if (words.size() == 4 && words.first() == "result")
            results.insert(QString::fromLatin1(words.at(1)),
                           {words.at(2).toDouble(), words.at(3).toDouble()});
        else
            std::printf("%s\n", line.constData());
    }
    std::fflush(stdout);
    // A crash or a nonzero exit code, such as from qFatal, stops the comparison.
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        qFatal("the run with %d accounts failed", accounts);
    return results;
}
} // namespace

// With a number of accounts, measures that size; without, measures 100,000 and 1,000,000 and
// sets the larger beside the smaller.
int main(int argc, char *argv[])
{
    // Runs offscreen unless a platform was chosen in the environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    VelmoraApplication app(argc, argv);
    // With an argument, this process measures that one size; the number must be at least 1000.
    if (argc > 1) {
        bool ok = false;
        const int accounts = QString::fromLocal8Bit(argv[1]).toInt(&ok);
        if (!ok || accounts < 1000)
            qFatal("usage: %s [accounts, at least 1000]", argv[0]);
        return runSize(accounts);
    }
    // Without one, this program runs itself twice as children, once per size.
    const QString program = QCoreApplication::applicationFilePath();
    const QHash<QString, Span> small = runChild(program, 100000);
    const QHash<QString, Span> large = runChild(program, 1000000);
    std::printf("\n1,000,000 accounts beside 100,000, same run%23s %12s\n", "wall", "CPU");
    // A bank ten times larger should cost at most 1.5 times as much to open or to jump to the end.
    ratio("open", large.value("open"), small.value("open"), 1.5);
    ratio("jump to the last row", large.value("last"), small.value("last"), 1.5);
    // The wall slot holds resident MB, so this is a ratio of memory, with a goal of 2.
    const double rss = large.value("rss").wall / small.value("rss").wall;
    std::printf("%-46s %9.2f x               %s\n", "resident memory", rss,
                goalText(2, goalVerdict(rss, 2)).constData());
    // Find and sort against the bare read are each size's own lines above.
    if (small.contains("server_open") && large.contains("server_open")) {
        // Printed only when both children reported server figures.
        std::printf("\nthe server: 1,000,000 accounts beside 100,000, same run\n");
        serverRatio("open", large.value("server_open").wall, small.value("server_open").wall, 1.5);
        serverRatio("jump to the last row", large.value("server_last").wall,
                    small.value("server_last").wall, 1.5);
        serverRatio("resident memory", large.value("server_rss").wall,
                    small.value("server_rss").wall, 2);
    }
    return 0;
}
