/*
 * Streams one table's rows to PostgreSQL through libpq's COPY FROM STDIN in text format. The
 * constructor takes the PGconn from Qt's driver handle, makes the client encoding UTF-8 and starts
 * the COPY. add formats each row into m_buffer and sends it once 256 KiB have gathered; finish
 * sends the rest, ends the COPY and reads the server's result. The destructor ends any COPY still
 * open as failed, and line formats a row with a connectionless instance.
 */
#include "store/servercopyin.h"

#include "store/apperror.h"
#include "store/storefault.h"

#include <QSqlDriver>
#include <QSqlError>
#include <libpq-fe.h>

namespace {
// Large enough that a send is rare, small enough to stay in the cache.
constexpr qsizetype SendAt = 256 * 1024;

// A text value holding a NUL cannot be kept by the server at all.
struct NulInText
{
};

// fail passes no result, so the message then comes from the connection; the SQLSTATE is empty when
// there is no result.
QSqlError serverError(PGconn *conn, PGresult *result)
{
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const char *message = result ? PQresultErrorMessage(result) : nullptr;
    if (!message || !*message)
        message = PQerrorMessage(conn);
    return QSqlError(QStringLiteral("COPY"), QString::fromUtf8(message).trimmed(),
                     QSqlError::StatementError, QString::fromLatin1(state ? state : ""));
}

AppError copyFailed(const QString &what, const QSqlError &error)
{
    return AppError(QStringLiteral("复制到服务器失败：%1。服务器上什么也没有留下。").arg(what),
                    error.text(), StoreFault::kindOf(error));
}

// The buffer grows once and the digits are written in place, high nibble first: byte 0xA7 becomes
// a7.
void appendHex(QByteArray &out, const QByteArray &bytes)
{
    static const char digits[] = "0123456789abcdef";
    out.append("\\\\x"); // the bytea's \x, its backslash escaped for COPY
    const qsizetype at = out.size();
    out.resize(at + 2 * bytes.size());
    char *to = out.data() + at;
    for (const char c : bytes) {
        *to++ = digits[(uchar(c) >> 4) & 0xf];
        *to++ = digits[uchar(c) & 0xf];
    }
}
} // namespace

ServerCopyIn::ServerCopyIn(const QSqlDatabase &db, const QString &table,
                           const QString &qualifiedTable, const QStringList &columns)
    : m_table(table)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // Qt names the handle's type after libpq's struct (pg_conn*), not its typedef.
    if (db.driver() && db.driver()->dbmsType() == QSqlDriver::PostgreSQL && handle.isValid() &&
        QByteArray(handle.typeName()).endsWith("*"))
        m_conn = *static_cast<PGconn *const *>(handle.constData());
    if (!m_conn)
        throw AppError(QStringLiteral("复制到服务器失败：连接不是 PostgreSQL 的连接。"
                                      "服务器上什么也没有留下。"));
    // The driver has the connection speak UTF-8; the rows below are written in it.
    if (qstrcmp(pg_encoding_to_char(PQclientEncoding(m_conn)), "UTF8") != 0 &&
        PQsetClientEncoding(m_conn, "UTF8") != 0)
        fail(QStringLiteral("无法以 UTF-8 向表 %1 写入").arg(table));

    QStringList quoted;
    for (const QString &column : columns)
        quoted << db.driver()->escapeIdentifier(column, QSqlDriver::FieldName);
    const QByteArray sql = QStringLiteral("COPY %1 (%2) FROM STDIN")
                               .arg(qualifiedTable, quoted.join(QLatin1Char(',')))
                               .toUtf8();
    // PGRES_COPY_IN means the server is now waiting for row data; anything else is a refusal,
    // whose error is read before the result is freed.
    PGresult *result = PQexec(m_conn, sql.constData());
    const bool started = PQresultStatus(result) == PGRES_COPY_IN;
    if (!started) {
        const QSqlError error = serverError(m_conn, result);
        PQclear(result);
        throw copyFailed(QStringLiteral("无法向表 %1 写入").arg(table), error);
    }
    PQclear(result);
    // Set only once the COPY has started, so the destructor never ends one that was never begun.
    m_open = true;
    // The extra 64 KiB of room lets the row that crosses SendAt usually fit without the buffer
    // growing.
    m_buffer.reserve(SendAt + 64 * 1024);
}

ServerCopyIn::~ServerCopyIn()
{
    if (!m_open)
        return;
    // The server ends the COPY with an error and the transaction waits for its rollback.
    if (PQputCopyEnd(m_conn, "the copy was abandoned") == 1) {
        // Draining every result leaves the connection idle, ready for the caller's rollback.
        while (PGresult *result = PQgetResult(m_conn))
            PQclear(result);
    }
}

void ServerCopyIn::add(const QVariantList &row, qint64 number)
{
    const qsizetype before = m_buffer.size();
    try {
        appendRow(row);
    } catch (const NulInText &) {
        // Any partial row is dropped, so the buffer holds only whole lines.
        m_buffer.truncate(before);
        throw AppError(QStringLiteral("复制到服务器失败：表 %1 第 %2 行有一个文字含有空字符"
                                      "（\\0），服务器无法保存。服务器上什么也没有留下。")
                           .arg(m_table)
                           .arg(number),
                       {}, AppError::Kind::Refused);
    }
    if (m_buffer.size() >= SendAt)
        send();
}

void ServerCopyIn::finish()
{
    send();
    // Cleared first, so the destructor does not end the COPY a second time even when ending it
    // here fails.
    m_open = false;
    if (PQputCopyEnd(m_conn, nullptr) != 1)
        fail(QStringLiteral("表 %1 写不完").arg(m_table));
    // The first result is the server's verdict on the rows; any that follow are drained so the
    // connection is idle.
    PGresult *result = PQgetResult(m_conn);
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    const QSqlError error = ok ? QSqlError() : serverError(m_conn, result);
    PQclear(result);
    while (PGresult *rest = PQgetResult(m_conn))
        PQclear(rest);
    if (!ok)
        throw copyFailed(QStringLiteral("表 %1 的行写不进去").arg(m_table), error);
}

QByteArray ServerCopyIn::line(const QVariantList &row)
{
    // appendRow never touches m_conn, so an instance with no connection can format.
    ServerCopyIn none;
    none.appendRow(row);
    return none.m_buffer;
}

void ServerCopyIn::send()
{
    if (m_buffer.isEmpty())
        return;
    if (PQputCopyData(m_conn, m_buffer.constData(), int(m_buffer.size())) != 1)
        fail(QStringLiteral("表 %1 写不进去").arg(m_table));
    m_buffer.clear();
    // clear() gives up the capacity, so it is reserved again.
    m_buffer.reserve(SendAt + 64 * 1024);
}

void ServerCopyIn::fail(const QString &what)
{
    throw copyFailed(what, serverError(m_conn, nullptr));
}

// Fields are separated by tabs: null is \N, a bool is t or f, whole numbers are decimal, bytes are
// hex, and anything else goes as text. For example 1, null and a tab-holding text a<TAB>b give 1,
// \N and a\tb, ending in a newline.
void ServerCopyIn::appendRow(const QVariantList &row)
{
    bool first = true;
    for (const QVariant &value : row) {
        if (!first)
            m_buffer.append('\t');
        first = false;
        if (value.isNull()) {
            m_buffer.append("\\N");
            continue;
        }
        switch (value.typeId()) {
        case QMetaType::Bool:
            m_buffer.append(value.toBool() ? 't' : 'f');
            break;
        case QMetaType::LongLong:
        case QMetaType::Int:
            m_buffer.append(QByteArray::number(value.toLongLong()));
            break;
        case QMetaType::QByteArray:
            appendHex(m_buffer, value.toByteArray());
            break;
        default:
            appendText(value.toString());
            break;
        }
    }
    m_buffer.append('\n');
}

// UTF-8 straight into the buffer; only the few bytes COPY reads as its own are escaped.
void ServerCopyIn::appendText(QStringView text)
{
    const qsizetype at = m_buffer.size();
    // Room for the longest encoding is made first, then the buffer is cut back to the bytes
    // actually written.
    m_buffer.resize(at + m_utf8.requiredSpace(text.size()));
    char *end = m_utf8.appendToBuffer(m_buffer.data() + at, text);
    const qsizetype written = end - (m_buffer.data() + at);
    m_buffer.truncate(at + written);
    qsizetype special = 0;
    for (qsizetype i = at; i < at + written; ++i) {
        const char c = m_buffer.at(i);
        // Bytes of multibyte UTF-8 characters are all 0x80 or above, so they are never taken for
        // these.
        if (c == '\\' || c == '\t' || c == '\n' || c == '\r')
            ++special;
        else if (c == '\0')
            throw NulInText();
    }
    if (special == 0)
        return;
    // Escaped from the back, so that every byte moves once.
    m_buffer.resize(at + written + special);
    char *data = m_buffer.data();
    qsizetype to = at + written + special;
    // For a<TAB>b, 3 bytes with 1 special, the buffer grows by one: b moves to the end, the tab
    // becomes a backslash and t, and a stays where it was.
    for (qsizetype from = at + written - 1; from >= at; --from) {
        const char c = data[from];
        char escape = 0;
        switch (c) {
        case '\\':
            escape = '\\';
            break;
        case '\t':
            escape = 't';
            break;
        case '\n':
            escape = 'n';
            break;
        case '\r':
            escape = 'r';
            break;
        default:
            data[--to] = c;
            continue;
        }
        data[--to] = escape;
        data[--to] = '\\';
    }
}
