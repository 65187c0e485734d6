#include "store/snapshotcheck.h"

#include "store/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace {
// A read-only connection on one file, closed when it goes.
class ReadConnection
{
public:
    explicit ReadConnection(const QString &path)
    {
        const QByteArray uri = QFile::encodeName(path);
        // A handle can be set even when opening fails, and then supplies the message;
        // sqlite3_close accepts null, so the destructor works either way.
        if (sqlite3_open_v2(uri.constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            m_error = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("无法打开");
    }
    ~ReadConnection() { sqlite3_close(m_db); }
    ReadConnection(const ReadConnection &) = delete;
    ReadConnection &operator=(const ReadConnection &) = delete;

    QString error() const { return m_error; }

    // Every row's first column as text; sets error() when the statement fails.
    QStringList column(const char *sql)
    {
        QStringList values;
        sqlite3_stmt *statement = nullptr;
        // Once an error is set every later call returns an empty list, so callers look at error()
        // after a batch of calls.
        if (!m_error.isEmpty())
            return values;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK) {
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
            return values;
        }
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            values << QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        // Anything but SQLITE_DONE keeps the rows read so far and records the error.
        if (rc != SQLITE_DONE)
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(statement);
        return values;
    }

private:
    sqlite3 *m_db = nullptr;
    QString m_error;
};

// Embedded double quotes are doubled, so a table name cannot end the identifier early.
QString quoted(const QString &name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// Banks are the account tables (帐户_<code>, not the lines' 帐户明细_<code>).
void countAccounts(ReadConnection &db, SnapshotCheck::Result &result)
{
    // The underscore is escaped so LIKE matches it literally instead of as any one character;
    // names come back sorted.
    const QStringList tables = db.column("SELECT name FROM sqlite_master WHERE type = 'table' "
                                         "AND name LIKE '帐户\\_%' ESCAPE '\\' ORDER BY name");
    qint64 banks = 0;
    qint64 accounts = 0;
    for (const QString &table : tables) {
        const QByteArray sql = (QStringLiteral("SELECT count(*) FROM ") + quoted(table)).toUtf8();
        const QStringList count = db.column(sql.constData());
        // A failed count returns at once, leaving the result's counts at -1.
        if (!db.error().isEmpty())
            return;
        ++banks;
        accounts += count.value(0).toLongLong();
    }
    // Also covers a failed table listing, which leaves the loop with nothing to run.
    if (db.error().isEmpty()) {
        result.banks = banks;
        result.accounts = accounts;
    }
}

SnapshotCheck::Result examine(const QString &folder, bool check)
{
    SnapshotCheck::Result result;
    const QStringList files = SnapshotCheck::databaseFiles(folder);
    if (files.isEmpty()) {
        // No database file is a problem for both check and count.
        result.problem =
            QStringLiteral("备份 %1 里没有数据库文件。").arg(QDir::toNativeSeparators(folder));
        return result;
    }
    for (const QString &file : files) {
        const QString path = QDir(folder).absoluteFilePath(file);
        ReadConnection db(path);
        if (check) {
            const QStringList answer = db.column("PRAGMA quick_check");
            // Passing needs exactly one row reading ok; otherwise up to three reported lines, or
            // the connection's error, go into the message.
            if (!db.error().isEmpty() || answer != QStringList{QStringLiteral("ok")}) {
                const QString said =
                    db.error().isEmpty() ? answer.mid(0, 3).join(QLatin1Char(';')) : db.error();
                result.problem = QStringLiteral("备份中的 %1 未通过检查（%2）。")
                                     .arg(QDir::toNativeSeparators(path), said);
                return result;
            }
        }
        // Counts come only from myDB.mdb, matched in any letter case; without the check, an open
        // failure there leaves the counts at -1.
        if (file.compare(QStringLiteral("myDB.mdb"), Qt::CaseInsensitive) == 0)
            countAccounts(db, result);
    }
    return result;
}
} // namespace

QStringList SnapshotCheck::databaseFileNames()
{
    return {QStringLiteral("myDB.mdb"), QStringLiteral("BankSQL.MDB")};
}

QStringList SnapshotCheck::databaseFiles(const QString &folder)
{
    QStringList found;
    for (const QString &name : databaseFileNames()) {
        // The name is taken from the resolved path, so the spelling found in the folder is
        // returned.
        const QString path = Paths::resolveIn(folder, name);
        if (QFileInfo(path).isFile())
            found << QFileInfo(path).fileName();
    }
    return found;
}

SnapshotCheck::Result SnapshotCheck::check(const QString &folder)
{
    return examine(folder, true);
}

SnapshotCheck::Result SnapshotCheck::count(const QString &folder)
{
    return examine(folder, false);
}
