#include "fixture.h"
#include "store/accountrecords.h"
#include "store/accounttablemodel.h"
#include "store/apperror.h"
#include "store/connection.h"
#include "store/connectionstring.h"
#include "store/paths.h"
#include "testdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <QTextStream>

// Several clerks at once on one bank, each a process of its own (this program started again
// with --clerk), through the store as the windows use it. Afterwards the records must show no
// shared number, no edit lost without a message and no account with only part of its lines or
// without its money row.
namespace {
// 30 accounts; account n owns n % 4 lines "1/k" .. "k/k" and one money row.
const char Schema[] =
    "CREATE TABLE \"帐户_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "户名 TEXT, 余额 CURRENCY, 备注 TEXT);\n"
    "INSERT INTO \"帐户_B01\" (indexID, 户名, 余额, 备注) WITH RECURSIVE n(x) AS (SELECT 1 "
    "UNION ALL SELECT x + 1 FROM n WHERE x < 30) SELECT x, '户' || x, x * 1.25, 's' || x FROM n;\n"
    "CREATE TABLE \"帐户明细_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "摘要 TEXT);\n"
    "CREATE INDEX ix_lines ON \"帐户明细_B01\" (indexID);\n"
    "INSERT INTO \"帐户明细_B01\" (indexID, 摘要) WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL "
    "SELECT x + 1 FROM n WHERE x < 30), i(y) AS (SELECT 1 UNION ALL SELECT y + 1 FROM i WHERE "
    "y < 3) SELECT x, y || '/' || (x % 4) FROM n, i WHERE y <= x % 4;\n"
    "CREATE TABLE T_MoneyConfig (ID INTEGER PRIMARY KEY AUTOINCREMENT, F_BankCode TEXT, "
    "indexID INTEGER, 月费 CURRENCY);\n"
    "INSERT INTO T_MoneyConfig (F_BankCode, indexID, 月费) WITH RECURSIVE n(x) AS (SELECT 1 "
    "UNION ALL SELECT x + 1 FROM n WHERE x < 30) SELECT 'B01', x, x FROM n;\n";
const QString Bank = QStringLiteral("B01");
const QString List = QStringLiteral("帐户_B01");
constexpr int Clerks = 3;
constexpr int WorkMs = 4000;

QString logged(const QVariant &value)
{
    return value.isNull() ? QStringLiteral("<null>") : value.toString();
}

// One clerk's session: new, copy, delete and edits at random until the time is up. Each line
// of the log is one outcome; "post key read written" for every edit that was stored.
class Clerk
{
public:
    Clerk(int id, QTextStream &log) : m_id(id), m_log(log), m_random(quint32(id) * 7919u) {}

    int run(int milliseconds)
    {
        AccountTableModel model(Connection::accountsName());
        QElapsedTimer clock;
        clock.start();
        for (int step = 0; clock.elapsed() < milliseconds; ++step) {
            try {
                if (!model.isOpen())
                    model.open(List);
                else if (step % 8 == 0)
                    model.reload(); // sees the others' new and deleted rows; pages stay stale
                if (model.recordCount() > 0)
                    act(model);
            } catch (const AppError &error) {
                note(error);
                model.cancel();
            }
        }
        m_log << "done\n";
        return 0;
    }

private:
    void act(AccountTableModel &model)
    {
        const int choice = int(m_random.bounded(10));
        // Half the time clerks crowd on the first rows, where they meet.
        const bool crowded = m_random.bounded(2) == 0;
        const int row =
            int(m_random.bounded(crowded ? qMin(8, model.recordCount()) : model.recordCount()));
        AccountRecords records(Connection::accountsName(), Bank);
        if (choice < 2) {
            m_log << "new " << records.createAccount().number << '\n';
        } else if (choice < 4) {
            const QVariant number = model.value(row, model.fieldIndex(QStringLiteral("indexID")));
            if (number.isNull())
                return; // a row deleted since the page was read
            m_log << "copy " << records.copyAccount(number.toLongLong()).number << '\n';
        } else if (choice < 5) {
            records.deleteAccount(model.keyAt(row));
            m_log << "delete\n";
        } else {
            edit(model, row);
        }
    }

    void edit(AccountTableModel &model, int row)
    {
        const int remark = model.fieldIndex(QStringLiteral("备注"));
        const QString written = QStringLiteral("c%1-%2").arg(m_id).arg(++m_edits);
        for (int attempt = 0; attempt < 2; ++attempt) {
            const QVariant read = model.value(row, remark);
            if (!model.setData(model.index(row, remark), written) ||
                !model.setData(model.index(row, model.fieldIndex(QStringLiteral("余额"))),
                               QString::number(m_random.bounded(100000)) + QStringLiteral(".25")))
                return;
            try {
                model.post();
                m_log << "post " << model.keyAt(row) << ' ' << logged(read) << ' ' << written
                      << '\n';
                return;
            } catch (const AppError &error) {
                // A clerk shown the stored values saves again knowing them, or gives up.
                note(error);
                model.cancel();
                if (error.kind() != AppError::Kind::ChangedElsewhere || m_random.bounded(2))
                    return;
            }
        }
    }

    void note(const AppError &error)
    {
        switch (error.kind()) {
        case AppError::Kind::ChangedElsewhere:
            m_log << "changed\n";
            return;
        case AppError::Kind::DeletedElsewhere:
            m_log << "deleted\n";
            return;
        case AppError::Kind::Conflict:
            m_log << "conflict\n";
            return;
        case AppError::Kind::Busy: // the others held the file past the wait; nothing changed
            m_log << "busy\n";
            return;
        default:
            break;
        }
        // What a clerk is told when the account picked has just been deleted by another.
        if (error.text().startsWith(QStringLiteral("找不到编号为")) ||
            error.text() == QStringLiteral("所选用户已不在表中。")) {
            m_log << "gone\n";
            return;
        }
        m_log << "error " << error.text() << " | " << error.detail() << '\n';
    }

    int m_id;
    QTextStream &m_log;
    QRandomGenerator m_random;
    int m_edits = 0;
};

int runClerk(const QString &dir, int id, const QString &logPath)
{
    Paths::setBaseDir(dir);
    Connection::configure(Connection::accountsName(),
                          ConnectionString::build(dir, QStringLiteral("DATA\\mydb.MDB"), {}));
    QFile file(logPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return 2;
    QTextStream log(&file);
    try {
        return Clerk(id, log).run(WorkMs);
    } catch (const AppError &error) {
        log << "error " << error.text() << " | " << error.detail() << '\n';
        return 1;
    }
}

struct Post
{
    QString read;
    QString written;
};
} // namespace

class ConcurrencyTest : public QObject
{
    Q_OBJECT

private slots:
    void clerks_newCopyDeleteAndEditOneBank();

private:
    // The logs' lines by their first word, posts by key.
    void readLogs(const QString &dir, QHash<QString, int> &outcomes,
                  QHash<qint64, QList<Post>> &posts);
    static QString chainProblem(const QList<Post> &posts, QString *last);
};

void ConcurrencyTest::clerks_newCopyDeleteAndEditOneBank()
{
    Fixture fixture;
    fixture.writeAccounts(Schema);
    fixture.connect();

    QList<QProcess *> clerks;
    for (int id = 1; id <= Clerks; ++id) {
        auto *process = new QProcess(this);
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--clerk"), fixture.dir(), QString::number(id),
                        fixture.path(QStringLiteral("clerk%1.log").arg(id))});
        clerks << process;
    }
    for (QProcess *process : clerks) {
        QVERIFY(process->waitForFinished(WorkMs + 20000));
        QCOMPARE(process->exitCode(), 0);
    }

    QHash<QString, int> outcomes;
    QHash<qint64, QList<Post>> posts;
    readLogs(fixture.dir(), outcomes, posts);
    qInfo() << "outcomes:" << outcomes;
    QCOMPARE(outcomes.value(QStringLiteral("done")), Clerks);
    QCOMPARE(outcomes.value(QStringLiteral("error")), 0);
    for (const char *done : {"new", "copy", "delete", "post"})
        QVERIFY2(outcomes.value(QLatin1String(done)) > 0, done);

    QCOMPARE(TestDb::rows("SELECT indexID FROM \"帐户_B01\" GROUP BY indexID "
                          "HAVING count(*) > 1 OR indexID IS NULL"),
             QStringList());

    for (auto it = posts.cbegin(); it != posts.cend(); ++it) {
        QString last;
        const QString problem = chainProblem(it.value(), &last);
        QVERIFY2(problem.isEmpty(),
                 qPrintable(QStringLiteral("row %1: %2").arg(it.key()).arg(problem)));
        const QVariant stored =
            TestDb::stored("SELECT 备注 FROM \"帐户_B01\" WHERE ID = " + QString::number(it.key()));
        if (stored != QStringLiteral("<no row>")) // deleted since
            QCOMPARE(logged(stored), last);
    }

    // Every account has its one money row, and all of its lines or none; nothing is left over
    // of a deleted one.
    QCOMPARE(TestDb::rows("SELECT a.indexID FROM \"帐户_B01\" a WHERE (SELECT count(*) FROM "
                          "T_MoneyConfig m WHERE m.F_BankCode = 'B01' AND m.indexID = a.indexID) "
                          "<> 1"),
             QStringList());
    QCOMPARE(TestDb::rows("SELECT indexID FROM T_MoneyConfig m WHERE NOT EXISTS (SELECT 1 FROM "
                          "\"帐户_B01\" a WHERE a.indexID = m.indexID)"),
             QStringList());
    QCOMPARE(TestDb::rows("SELECT indexID FROM \"帐户明细_B01\" l WHERE NOT EXISTS (SELECT 1 FROM "
                          "\"帐户_B01\" a WHERE a.indexID = l.indexID)"),
             QStringList());
    QHash<QString, QStringList> lines;
    for (const QString &line :
         TestDb::rows("SELECT indexID, 摘要 FROM \"帐户明细_B01\" ORDER BY indexID, 摘要"))
        lines[line.section(QLatin1Char('|'), 0, 0)] << line.section(QLatin1Char('|'), 1);
    for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
        const int count = it.value().first().section(QLatin1Char('/'), 1).toInt();
        QStringList whole;
        for (int i = 1; i <= count; ++i)
            whole << QStringLiteral("%1/%2").arg(i).arg(count);
        QVERIFY2(it.value() == whole, qPrintable(it.key() + ": " + it.value().join(' ')));
    }
}

void ConcurrencyTest::readLogs(const QString &dir, QHash<QString, int> &outcomes,
                               QHash<qint64, QList<Post>> &posts)
{
    for (int id = 1; id <= Clerks; ++id) {
        QFile file(dir + QStringLiteral("clerk%1.log").arg(id));
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        for (const QString &line : QString::fromUtf8(file.readAll()).split('\n')) {
            const QStringList words = line.split(QLatin1Char(' '));
            if (line.isEmpty())
                continue;
            ++outcomes[words.first()];
            if (words.first() == QLatin1String("error"))
                qWarning("clerk %d: %s", id, qPrintable(line));
            if (words.first() == QLatin1String("post"))
                posts[words.at(1).toLongLong()].append({words.at(2), words.at(3)});
        }
    }
}

// The stored edits of one row must follow one another: each read what the one before wrote.
// Two that read the same value mean one was written over without a word. Empty when they do;
// *last is the value the last one wrote.
QString ConcurrencyTest::chainProblem(const QList<Post> &posts, QString *last)
{
    QHash<QString, QString> next; // read -> written
    QSet<QString> written;
    for (const Post &post : posts) {
        if (next.contains(post.read))
            return QStringLiteral("two edits read %1").arg(post.read);
        next.insert(post.read, post.written);
        written << post.written;
    }
    QStringList starts;
    for (const Post &post : posts) {
        if (!written.contains(post.read))
            starts << post.read;
    }
    if (starts.size() != 1)
        return QStringLiteral("edits start from %1").arg(starts.join(QLatin1Char(',')));
    int length = 0;
    for (QString value = starts.first(); next.contains(value); value = next.value(value)) {
        *last = next.value(value);
        ++length;
    }
    return length == posts.size() ? QString() : QStringLiteral("edits outside the chain");
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args.at(1) == QLatin1String("--clerk"))
        return runClerk(args.at(2), args.at(3).toInt(), args.at(4));
    ConcurrencyTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_concurrency.moc"
