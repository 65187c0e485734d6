/*
 * Creates a fresh SQLite file and fills it inside one open transaction. The constructor deletes
 * any old file, opens the database and runs BEGIN. Callers then send schema statements through
 * exec, and for each table call prepareInsert once and insert once per row. commit ends the
 * transaction and closes the connection. Each SQLite failure throws AppError: the user message
 * comes from reason, and the detail holds the raw SQLite text.
 */
#include "access/sqlitefilewriter.h"

#include "store/apperror.h"
#include "store/storefault.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>

SqliteFileWriter::SqliteFileWriter(const QString &path) : m_path(path)
{
    // Removing the old file first lets the open below start from an empty database rather than add
    // to an old one.
    QFile::remove(path);
    // One connection used on one thread: no locking inside SQLite.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        fail(QStringLiteral("无法建立"));
    exec(QStringLiteral("PRAGMA journal_mode=OFF"));
    exec(QStringLiteral("PRAGMA synchronous=OFF"));
    // Every statement from here until commit runs in this one transaction, so rows are not
    // committed one at a time.
    exec(QStringLiteral("BEGIN"));
}

SqliteFileWriter::~SqliteFileWriter()
{
    close();
}

void SqliteFileWriter::close()
{
    if (m_insert)
        sqlite3_finalize(m_insert);
    m_insert = nullptr;
    if (m_db)
        sqlite3_close(m_db);
    m_db = nullptr;
}

void SqliteFileWriter::fail(const QString &what) const
{
    // The message is read before throwing. With no connection the detail is empty, and reason
    // treats the failure as cannot-open.
    const QString said = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
    throw AppError(
        QStringLiteral("写入 %1 时出错：%2。").arg(QDir::toNativeSeparators(m_path), reason(said)),
        what + QLatin1Char('\n') + said);
}

// A full disk and a read-only folder in plain words; SQLite says "disk I/O error" for some.
QString SqliteFileWriter::reason(const QString &said) const
{
    // Without a connection the code falls back to SQLITE_CANTOPEN, so StoreFault words the failure
    // from the path alone.
    const int code = m_db ? sqlite3_errcode(m_db) : SQLITE_CANTOPEN;
    if (code == SQLITE_FULL)
        return QStringLiteral("磁盘已满");
    return StoreFault::writeReason(m_path, said);
}

void SqliteFileWriter::exec(const QString &sql)
{
    char *error = nullptr;
    // sqlite3_exec allocates the error text. It is copied and freed before the throw, and the SQL
    // goes into the detail.
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString text = QString::fromUtf8(error ? error : "");
        sqlite3_free(error);
        throw AppError(QStringLiteral("写入 %1 时出错：%2。")
                           .arg(QDir::toNativeSeparators(m_path), reason(text)),
                       text + QLatin1Char('\n') + sql);
    }
}

void SqliteFileWriter::prepareInsert(const QString &sql)
{
    // Finalizing the previous statement first lets one writer prepare a new insert for each table.
    finishInserts();
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &m_insert, nullptr) != SQLITE_OK)
        fail(sql);
}

void SqliteFileWriter::insert(const QVariantList &values)
{
    // Resetting lets the one prepared statement run again for each row.
    sqlite3_reset(m_insert);
    for (int i = 0; i < int(values.size()); ++i) {
        const QVariant &value = values.at(i);
        int rc = SQLITE_OK;
        if (value.isNull()) {
            // SQLite counts parameters from 1, so values[0] binds to the first placeholder.
            rc = sqlite3_bind_null(m_insert, i + 1);
        } else {
            switch (value.typeId()) {
            case QMetaType::LongLong:
            case QMetaType::Int:
            // A Bool is stored as the integer 0 or 1.
            case QMetaType::Bool:
                rc = sqlite3_bind_int64(m_insert, i + 1, value.toLongLong());
                break;
            case QMetaType::Double:
                rc = sqlite3_bind_double(m_insert, i + 1, value.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = value.toByteArray();
                // A null pointer would bind NULL; an empty value stays an empty value.
                rc = sqlite3_bind_blob64(m_insert, i + 1, bytes.isEmpty() ? "" : bytes.constData(),
                                         sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                // Any other type is stored as the text that toString gives it, encoded as UTF-8.
                const QByteArray text = value.toString().toUtf8();
                rc =
                    sqlite3_bind_text64(m_insert, i + 1, text.isEmpty() ? "" : text.constData(),
                                        sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            fail(QStringLiteral("绑定值"));
    }
    // An insert returns no rows, so any result other than SQLITE_DONE is a failure.
    if (sqlite3_step(m_insert) != SQLITE_DONE)
        fail(QStringLiteral("插入行"));
}

void SqliteFileWriter::finishInserts()
{
    if (m_insert)
        sqlite3_finalize(m_insert);
    m_insert = nullptr;
}

void SqliteFileWriter::commit()
{
    finishInserts();
    exec(QStringLiteral("COMMIT"));
    // The commit comes before the close so the rows reach the file. If closing fails, m_db stays
    // set and the destructor's close tries again.
    if (sqlite3_close(m_db) != SQLITE_OK)
        fail(QStringLiteral("关闭"));
    m_db = nullptr;
}
