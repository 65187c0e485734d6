// Times the statement-line grid under the account list: the first lines of an account with
// 100,000 lines beside one with 1,000 (the grid pages, so the two should cost about the same),
// and ↓ held down over 100 accounts: how many reads the lines take once the key is let go, and
// how long that is beside the first lines of a 1,000-line account.
#include "accounts/accountgrid.h"
#include "accounts/accountlistwindow.h"
#include "accounts/statementpane.h"
#include "benchfolder.h"
#include "benchgoal.h"
#include "benchtiming.h"
#include "store/accounttablemodel.h"
#include "store/connection.h"
#include "store/connectionstring.h"
#include "store/paths.h"
#include "widgets/messages.h"
#include "widgets/velmoraapplication.h"

#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <time.h>

namespace {
const QString BankCode = QStringLiteral("B98");
constexpr int BigLines = 100000;
constexpr int SmallLines = 1000;
constexpr int HeldAccounts = 100; // each with SmallLines lines
constexpr int Runs = 9;

void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        qFatal("%s: %s", what, sqlite3_errmsg(db));
}

void exec(sqlite3 *db, const QString &sql)
{
    check(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), db, "exec");
}

// Account 1 has BigLines lines, account 2 SmallLines, accounts 3 to 102 SmallLines each; the
// lines of all of them interleaved, as lines entered over the years are.
void writeBank(const QString &path)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
    exec(db, QStringLiteral("CREATE TABLE \"帐户_%1\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                            "indexID INTEGER, 户名 TEXT, 余额 CURRENCY);"
                            "CREATE TABLE \"帐户明细_%1\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                            "indexID INTEGER, 日期 DATETIME, 摘要 TEXT, 金额 CURRENCY, "
                            "余额 CURRENCY, 对方户名 TEXT);"
                            "CREATE INDEX \"ix_%1\" ON \"帐户明细_%1\" (indexID);"
                            "CREATE TABLE T_MoneyConfig (F_BankCode TEXT, indexID INTEGER);"
                            "BEGIN;")
                 .arg(BankCode));
    for (int n = 1; n <= 2 + HeldAccounts; ++n)
        exec(db, QStringLiteral("INSERT INTO \"帐户_%1\" (indexID, 户名, 余额) VALUES (%2, "
                                "'客户%2', %2.5)")
                     .arg(BankCode)
                     .arg(n));
    sqlite3_stmt *insert = nullptr;
    const QByteArray sql = QStringLiteral("INSERT INTO \"帐户明细_%1\" (indexID, 日期, 摘要, 金额, "
                                          "余额, 对方户名) VALUES (?, ?, ?, ?, ?, ?)")
                               .arg(BankCode)
                               .toUtf8();
    check(sqlite3_prepare_v2(db, sql.constData(), -1, &insert, nullptr), db, "prepare");
    // Of every 201 lines, 100 are account 1's, one account 2's, one each of the others'.
    const int total = BigLines + SmallLines + HeldAccounts * SmallLines;
    for (int n = 0; n < total; ++n) {
        const int slot = n % 201;
        const int account = slot < 100 ? 1 : slot == 100 ? 2 : 3 + slot - 101;
        const auto text = [&](int column, const QString &value) {
            const QByteArray bytes = value.toUtf8();
            sqlite3_bind_text(insert, column, bytes.constData(), int(bytes.size()),
                              SQLITE_TRANSIENT);
        };
        sqlite3_bind_int(insert, 1, account);
        text(2, QStringLiteral("2020-%1-%2T10:00:00")
                    .arg(n % 12 + 1, 2, 10, QLatin1Char('0'))
                    .arg(n % 28 + 1, 2, 10, QLatin1Char('0')));
        text(3, n % 3 ? QStringLiteral("转账") : QStringLiteral("工资入账，每月十日"));
        sqlite3_bind_double(insert, 4, (n % 10000) / 100.0);
        sqlite3_bind_double(insert, 5, (n % 1000000) / 100.0);
        text(6, QStringLiteral("对方%1").arg(n % 997));
        check(sqlite3_step(insert), db, "insert");
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    exec(db, QStringLiteral("COMMIT"));
    sqlite3_close(db);
}

// From the account made current to its lines painted.
Span showLines(AccountListWindow *form, PaintWatch &painted, int row, int expectedLines)
{
    StatementPane *pane = form->statements();
    QElapsedTimer clock;
    clock.start();
    const double cpu = threadCpuMs();
    form->setCurrentRow(row);
    while (!pane->isCaughtUp())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    const int seen = painted.count();
    pane->grid()->viewport()->update();
    painted.waitAfter(seen);
    const Span span{clock.nsecsElapsed() / 1e6, threadCpuMs() - cpu};
    // The first keys and the pages shown, not all the lines.
    const int rows = pane->lineModel()->rowCount();
    if (rows == 0 || rows > expectedLines || pane->lineModel()->cachedPageCount() == 0)
        qFatal("account at row %d shows %d lines", row, rows);
    return span;
}

void row(const char *what, const Span &span)
{
    std::printf("%-52s %9.2f ms %9.2f ms\n", what, span.wall, span.cpu);
}

void ratio(const char *what, const Span &value, const Span &reference, double goal)
{
    const double wall = value.wall / reference.wall;
    const double cpu = value.cpu / reference.cpu;
    std::printf("%-52s %9.2f x  %9.2f x   %s\n", what, wall, cpu,
                goalText(goal, goalVerdict(wall, cpu, goal)).constData());
}

// Reads of the lines (each account passed clears the rows of the one before) and the moment
// the grid gets the key's release.
class HeldKey : public QObject
{
public:
    HeldKey(QWidget *grid, AccountTableModel *lines)
    {
        connect(lines, &QAbstractItemModel::rowsRemoved, this, [this] { ++reads; });
        grid->installEventFilter(this);
        m_clock.start();
    }
    int reads = 0;
    int readsAtRelease = -1;
    Span releasedAt;
    Span now() const { return {m_clock.nsecsElapsed() / 1e6, threadCpuMs()}; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyRelease) {
            readsAtRelease = reads;
            releasedAt = now();
        }
        return false;
    }

private:
    QElapsedTimer m_clock;
};
} // namespace

int main(int argc, char *argv[])
{
    VelmoraApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    refuseMessages();
    QTemporaryDir dir;
    const QString database = makeProgramFolder(dir.path());
    std::printf("writing %d statement lines ...\n", BigLines + SmallLines * (HeldAccounts + 1));
    writeBank(database);
    Paths::setBaseDir(dir.path());
    Connection::configure(
        Connection::accountsName(),
        ConnectionString::build(Paths::dataDir(), QStringLiteral("DATA\\mydb.MDB"), {}));

    auto form = std::make_unique<AccountListWindow>(Bank{QStringLiteral("测试银行"), BankCode});
    form->show();
    PaintWatch painted(form->statements()->grid()->viewport());
    form->statements()->catchUp();

    // Rows 0 and 1 are the big and the small account; a third one between them makes every
    // step a change of account.
    QList<Span> big, small, bigTotals;
    const auto totals = [&form] {
        QElapsedTimer clock;
        clock.start();
        const double cpu = threadCpuMs();
        form->statements()->catchUp(); // the totals, which follow the lines
        return Span{clock.nsecsElapsed() / 1e6, threadCpuMs() - cpu};
    };
    for (int i = 0; i < Runs + 1; ++i) {
        showLines(form.get(), painted, 5, SmallLines);
        const Span bigSpan = showLines(form.get(), painted, 0, BigLines);
        const Span bigSum = totals();
        showLines(form.get(), painted, 5, SmallLines);
        const Span smallSpan = showLines(form.get(), painted, 1, SmallLines);
        if (i > 0) { // the first round pays for one-time set-up
            big << bigSpan;
            small << smallSpan;
            bigTotals << bigSum;
        }
    }
    const Span bigMedian = median(big);
    const Span smallMedian = median(small);

    // ↓ held over 100 accounts: the keys pile up while the program works, the release comes
    // last. What is left to read after the release is the measure.
    StatementPane *pane = form->statements();
    AccountGrid *grid = form->grid();
    QList<Span> catchUps;
    QList<int> readsAfter;
    QList<int> readsDuring;
    for (int i = 0; i < Runs; ++i) {
        showLines(form.get(), painted, 2, SmallLines);
        grid->setFocus();
        HeldKey held(grid, pane->lineModel());
        for (int k = 0; k < HeldAccounts - 1; ++k)
            QCoreApplication::postEvent(grid, new QKeyEvent(QEvent::KeyPress, Qt::Key_Down,
                                                            Qt::NoModifier, QString(), true));
        QCoreApplication::postEvent(
            grid, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier));
        while (held.readsAtRelease < 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        while (!pane->isCaughtUp())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const int seen = painted.count();
        pane->grid()->viewport()->update();
        painted.waitAfter(seen);
        const Span end = held.now();
        catchUps << Span{end.wall - held.releasedAt.wall, end.cpu - held.releasedAt.cpu};
        readsDuring << held.readsAtRelease;
        readsAfter << held.reads - held.readsAtRelease;
        if (grid->currentRow() != HeldAccounts + 1)
            qFatal("the list stopped at row %d", grid->currentRow());
        if (pane->shownAccount() != QString::number(HeldAccounts + 2))
            qFatal("the lines show account %s", qPrintable(pane->shownAccount()));
    }
    const Span catchUp = median(catchUps);

    std::printf("%-52s %12s %12s\n", "", "wall", "thread CPU");
    row("first lines, account of 1,000 lines (reference)", smallMedian);
    row("first lines, account of 100,000 lines", bigMedian);
    ratio("100,000 lines beside 1,000", bigMedian, smallMedian, 1.5);
    row("then the totals of 100,000 lines (SQL sums)", median(bigTotals));
    row("after ↓ held over 100 accounts, lines caught up", catchUp);
    ratio("catch-up beside the first lines of 1,000", catchUp, smallMedian, 1.5);
    const int readsAfterMost = *std::max_element(readsAfter.cbegin(), readsAfter.cend());
    std::printf("%-52s %9d    %s\n", "reads of lines after the release (most)", readsAfterMost,
                goalText(1, goalVerdict(readsAfterMost, 1)).constData());
    std::printf("%-52s %9d\n", "reads of lines while the 100 keys piled up (most)",
                *std::max_element(readsDuring.cbegin(), readsDuring.cend()));
    form->close();
    return 0;
}
