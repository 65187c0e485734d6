#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringEncoder>
#include <QStringList>
#include <QVariantList>

typedef struct pg_conn PGconn;

// Rows streamed into one server table with COPY FROM STDIN in text format, on the connection's
// own libpq handle and so inside its open transaction: one statement for the whole table rather
// than a round trip for every batch of rows.
class ServerCopyIn
{
public:
    // Starts the COPY. Throws AppError when the server refuses it.
    ServerCopyIn(const QSqlDatabase &db, const QString &table, const QString &qualifiedTable,
                 const QStringList &columns);
    // A copy not finished (an error, a cancel) is ended as failed, so that the connection is
    // free again for the rollback.
    ~ServerCopyIn();
    ServerCopyIn(const ServerCopyIn &) = delete;
    ServerCopyIn &operator=(const ServerCopyIn &) = delete;

    // Values as ServerTypes::convert gives them: null, bool, whole numbers, bytes, text.
    // number is the row's place in the file, for the message when a value cannot go.
    void add(const QVariantList &row, qint64 number);
    // Ends the COPY and waits for the server's verdict. Throws AppError when it refuses the rows.
    void finish();

    // One row as COPY's text format writes it, line end included.
    static QByteArray line(const QVariantList &row);

private:
    ServerCopyIn() = default; // for line(): a buffer with no connection
    void appendRow(const QVariantList &row);
    void appendText(QStringView text);
    void send();
    [[noreturn]] void fail(const QString &what);

    PGconn *m_conn = nullptr;
    QString m_table;
    QByteArray m_buffer;
    QStringEncoder m_utf8{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
    bool m_open = false;
};
