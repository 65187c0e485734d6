// Times the account list of a large bank (100,000 accounts, 30 columns): opening the window
// (columns built, first rows painted), jumping to the last row, sorting, finding and reopening,
// with the resident memory of the process, next to a read of all rows with the bare SQLite
// library.
#include "accounts/accountgrid.h"
#include "accounts/bankoptionform.h"
#include "shell/appstate.h"
#include "shell/messages.h"
#include "shell/velmoraapplication.h"
#include "store/accounttablemodel.h"
#include "store/connection.h"
#include "store/connectionstring.h"
#include "store/paths.h"
#include "store/statements.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <sqlite3.h>

namespace {
const int Accounts = 100000;
const int Opens = 7;
const QString BankCode = QStringLiteral("B99");

void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        qFatal("%s: %s", what, sqlite3_errmsg(db));
}

// 30 columns like a real bank's: keys, names, numbers, dates, money, flags, remarks.
void writeBank(const QString &path)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
    QString columns =
        QStringLiteral("ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
                       "OrderID INTEGER, 户名 TEXT, 账号 TEXT, 开户行 TEXT, "
                       "证件号码 TEXT, 卡类型 TEXT, 开户日期 DATETIME, 余额 CURRENCY, "
                       "已销户 BOOLEAN, 备注 TEXT");
    for (int i = 1; i <= 9; ++i)
        columns += QStringLiteral(", 资料%1 TEXT, 金额%1 CURRENCY").arg(i);
    const QString create = QStringLiteral("CREATE TABLE \"帐户_%1\" (%2); "
                                          "CREATE TABLE T_MoneyConfig (F_BankCode TEXT, "
                                          "indexID INTEGER);")
                               .arg(BankCode, columns);
    check(sqlite3_exec(db, create.toUtf8().constData(), nullptr, nullptr, nullptr), db, "create");
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    QString insert = QStringLiteral("INSERT INTO \"帐户_%1\" VALUES (NULL").arg(BankCode);
    for (int i = 1; i < 30; ++i)
        insert += QStringLiteral(",?");
    insert += QLatin1Char(')');
    sqlite3_stmt *statement = nullptr;
    check(sqlite3_prepare_v2(db, insert.toUtf8().constData(), -1, &statement, nullptr), db,
          "prepare");
    for (int n = 1; n <= Accounts; ++n) {
        const auto text = [&](int column, const QString &value) {
            const QByteArray bytes = value.toUtf8();
            sqlite3_bind_text(statement, column, bytes.constData(), int(bytes.size()),
                              SQLITE_TRANSIENT);
        };
        sqlite3_bind_int(statement, 1, n);
        sqlite3_bind_int(statement, 2, n);
        text(3, QStringLiteral("客户%1").arg(n));
        text(4, QStringLiteral("62880%1").arg(n, 14, 10, QLatin1Char('0')));
        text(5, QStringLiteral("青禾银行第%1支行").arg(n % 37));
        text(6, QStringLiteral("330102********%1").arg(n % 10000, 4, 10, QLatin1Char('0')));
        text(7, n % 3 ? QStringLiteral("借记卡") : QStringLiteral("存折"));
        text(8, QStringLiteral("2019-%1-%2T09:30:00")
                    .arg(n % 12 + 1, 2, 10, QLatin1Char('0'))
                    .arg(n % 28 + 1, 2, 10, QLatin1Char('0')));
        sqlite3_bind_double(statement, 9, (n * 7919 % 10000000) / 100.0);
        sqlite3_bind_int(statement, 10, n % 17 == 0);
        text(11, n % 5 ? QString() : QStringLiteral("工资卡，每月十日入账"));
        for (int i = 0; i < 9; ++i) {
            text(12 + 2 * i, QStringLiteral("资料%1-%2").arg(i).arg(n));
            sqlite3_bind_double(statement, 13 + 2 * i, (n * (i + 3) % 100000) / 100.0);
        }
        check(sqlite3_step(statement), db, "insert");
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

// Every value of every row in its own type: the least any reader of all rows has to do.
double bareRead(const QString &path)
{
    QElapsedTimer clock;
    clock.start();
    sqlite3 *db = nullptr;
    check(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), db,
          "open");
    sqlite3_stmt *statement = nullptr;
    const QByteArray sql = Statements::accountList(BankCode).toUtf8();
    check(sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr), db, "prepare");
    const int columns = sqlite3_column_count(statement);
    qint64 rows = 0;
    qint64 bytes = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        ++rows;
        for (int i = 0; i < columns; ++i) {
            switch (sqlite3_column_type(statement, i)) {
            case SQLITE_INTEGER:
                bytes += sqlite3_column_int64(statement, i) & 1;
                break;
            case SQLITE_FLOAT:
                bytes += sqlite3_column_double(statement, i) > 0;
                break;
            case SQLITE_NULL:
                break;
            default:
                sqlite3_column_text(statement, i);
                bytes += sqlite3_column_bytes(statement, i);
            }
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    if (rows != Accounts || bytes == 0)
        qFatal("bare read saw %lld rows", rows);
    return clock.nsecsElapsed() / 1e6;
}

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

// Counts the paints of a widget, so that a step is timed until its rows are really on screen.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget *widget) : m_widget(widget) { widget->installEventFilter(this); }

    void waitForPaint()
    {
        const int seen = m_paints;
        m_widget->update();
        QElapsedTimer clock;
        clock.start();
        while (m_paints == seen && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (m_paints == seen)
            qFatal("the grid was not painted");
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint)
            ++m_paints;
        return false;
    }

private:
    QWidget *m_widget;
    int m_paints = 0;
};

template <typename Step> double timed(Step step)
{
    QElapsedTimer clock;
    clock.start();
    step();
    return clock.nsecsElapsed() / 1e6;
}

void key(QWidget *widget, int key, Qt::KeyboardModifiers modifiers = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &press);
}

void row(const char *what, double ms, double limitMs = -1)
{
    if (limitMs > 0)
        std::printf("%-44s %9.1f ms   (limit %4.0f ms: %s)\n", what, ms, limitMs,
                    ms < limitMs ? "ok" : "OVER");
    else
        std::printf("%-44s %9.1f ms\n", what, ms);
}
} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    VelmoraApplication app(argc, argv);
    // Nothing in this run should ask anything; a box would mean a failure.
    Messages::setHook([](QMessageBox &box) {
        qFatal("unexpected message: %s %s", qPrintable(box.text()),
               qPrintable(box.informativeText()));
        return QMessageBox::Ok;
    });

    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("DATA"));
    QDir(dir.path()).mkpath(QStringLiteral("Config"));
    const QString database = dir.filePath(QStringLiteral("DATA/myDB.mdb"));
    std::printf("writing %d accounts x 30 columns ...\n", Accounts);
    writeBank(database);
    Paths::setBaseDir(dir.path());
    Connection::configure(
        Connection::accountsName(),
        ConnectionString::build(Paths::dataDir(), QStringLiteral("DATA\\mydb.MDB"), {}));
    AppState::CurrentBankCode = BankCode;
    AppState::CurrentBankName = QStringLiteral("测试银行");
    AppState::AccountListSql = Statements::accountList(BankCode);

    bareRead(database); // file into the page cache, as for everything after it
    double bare = 1e9;
    for (int i = 0; i < 3; ++i)
        bare = qMin(bare, bareRead(database));

    const double rssBefore = residentMb();
    // The first open also pays for one-time set-up (fonts, styles); later opens are what a
    // user of a running program sees. Every open closes as the user would, saving the layout.
    std::unique_ptr<TBankOptionForm> form;
    std::unique_ptr<PaintWatch> painted;
    AccountGrid *grid = nullptr;
    QList<double> opens;
    for (int i = 0; i < Opens; ++i) {
        if (form) {
            painted.reset();
            form->close();
            form.reset();
        }
        opens << timed([&] {
            form = std::make_unique<TBankOptionForm>();
            grid = form->grid();
            painted = std::make_unique<PaintWatch>(grid->viewport());
            form->show();
            painted->waitForPaint();
        });
        if (grid->accountModel()->cachedPageCount() == 0)
            qFatal("no rows were read for the first paint");
        if (grid->model()->rowCount() != Accounts)
            qFatal("the grid shows %d rows", grid->model()->rowCount());
    }
    const double firstOpen = opens.first();
    std::sort(opens.begin(), opens.end());
    const double open = opens.at(opens.size() / 2);
    grid->setFocus();
    grid->setCurrentRow(0);
    const double last = timed([&] {
        key(grid, Qt::Key_End, Qt::ControlModifier);
        painted->waitForPaint();
    });
    if (grid->currentRow() != Accounts - 1)
        qFatal("Ctrl+End went to row %d", grid->currentRow());
    const double rssOpen = residentMb();

    QHeaderView *titles = grid->horizontalHeader();
    const int money = grid->accountModel()->fieldIndex(QStringLiteral("余额"));
    const double sort = timed([&] {
        titles->sectionClicked(money);
        painted->waitForPaint();
    });
    const double unsort = timed([&] {
        grid->accountModel()->sort(-1);
        painted->waitForPaint();
    });
    grid->setCurrentRow(0);
    const double find = timed([&] {
        if (!grid->findNext(QStringLiteral("客户99999")))
            qFatal("find failed");
        painted->waitForPaint();
    });
    const double reopen = timed([&] {
        form->openAccountQuery();
        painted->waitForPaint();
    });
    const double rssEnd = residentMb();

    std::printf("\n%d accounts, 30 columns\n", Accounts);
    row("bare SQLite: read all rows, every value", bare);
    row("window open: columns built, first rows shown", open, 100);
    std::printf("%-44s %9.2f x the bare read (median of %d opens)\n", "", open / bare, Opens);
    row("first open of the process", firstOpen);
    row("jump to the last row (Ctrl+End)", last, 500);
    row("sort by a money column (title click)", sort);
    row("back to storage order", unsort);
    row("find a text near the end", find);
    row("reopen the list (after new/copy)", reopen);
    std::printf("%-44s %9.1f MB   (limit  150 MB: %s)\n", "resident with the bank open", rssOpen,
                rssOpen < 150 ? "ok" : "OVER");
    std::printf("%-44s %9.1f MB\n", "resident before the window", rssBefore);
    std::printf("%-44s %9.1f MB\n", "resident after sort, find, reopen", rssEnd);
    std::printf("%-44s %9d pages of %d rows\n", "rows kept in memory",
                grid->accountModel()->cachedPageCount(), AccountTableModel::PageSize);

    form.reset();
    Connection::release(Connection::accountsName());
    return 0;
}
