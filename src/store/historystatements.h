#pragma once

#include "store/sqlstatement.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class QSqlDatabase;

// The statements of the change history: one table, history.changes, in a database of its own
// attached to the file connections, or in a schema of its own on a server. Both engines name it
// alike, so the texts differ only where the engine fills in a value itself (the time and the
// login on a server) and where a whole row is turned into text.
class HistoryStatements
{
public:
    static QString schema();   // "history"
    static QString fileName(); // "history.db", in the data folder

    static QStringList createOnFile();
    static QStringList createOnServer();
    static SqlStatement attach(const QString &path);
    static SqlStatement isAttached();
    static SqlStatement existsOnServer();

    // One history row. `who` is user@machine on a file; on a server the machine only, the
    // server adding its login role.
    struct Row
    {
        QString bank;
        QString table;
        QVariant key;
        QVariant account;
        QString action;
        QString field;
        QVariant oldValue;
        QVariant newValue;
    };
    static SqlStatement insert(bool server, const QString &who, const Row &row);
    // One `delete` row for each row that `whereAndValues` picks from the table, holding the
    // whole row as JSON. columns: the table's columns (SELECT * order); rowKey and account as
    // expressions over the table.
    static SqlStatement insertDeleted(bool server, const QString &who, const QString &bank,
                                      const QString &table, const QString &rowKey,
                                      const QString &account, const QStringList &columns,
                                      const SqlStatement &where);

    static SqlStatement lastId();
    // Oldest first; an empty bank means every bank, account < 0 every account.
    static SqlStatement rows(const QString &bank, qint64 account, bool newestFirst);
    // Newest first, from..to (UTC, ISO text; empty: open), who containing the text.
    static SqlStatement search(bool server, const QString &bank, const QString &from,
                               const QString &to, const QString &who, int limit);
    static SqlStatement countSince(const QString &utcTime);
    static SqlStatement banks(); // the codes of the banks the history names
    // The rows of one change (ids first..last) of one table, as deleteRows() wrote them.
    static SqlStatement deletedRows(qint64 first, qint64 last, const QString &table);

    // INSERT into the table of the rows that history rows first..last of the bank hold for it
    // (as insertDeleted() wrote them), only those whose account is one of `accounts`. columns:
    // the insertable columns of the table.
    static SqlStatement restoreRows(bool server, const QString &table, const QStringList &columns,
                                    const QString &bank, qint64 first, qint64 last,
                                    const QList<qint64> &accounts);

    static QString timeText(const QDateTime &utc); // as the `at` column holds times
};
