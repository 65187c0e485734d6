#pragma once

#include "store/historystatements.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// Writes the history of a change on the connection that makes the change, inside the
// transaction the change runs in: both are committed together or neither is.
class ChangeHistory
{
public:
    explicit ChangeHistory(QSqlDatabase db);

    using Row = HistoryStatements::Row;
    // An update's old and new value of one field; nothing when they are one stored value.
    void recordUpdate(Row row);
    void recordInsert(Row row);
    // One `delete` row for each row the DELETE will remove, holding the whole row. Run right
    // before the DELETE, in its transaction. rowKey: the table's row key expression.
    void recordDeletion(const QString &bank, const QString &table, const QString &rowKey,
                        const SqlStatement &deleteStatement);
    // A row of its own for what replaced the data (`restore`, `import`).
    void recordEvent(const QString &action, const QString &note);
    // The newest history row's id; 0 when there is none.
    qint64 lastId() const;

    // user@machine on a file; the machine only on a server, which adds its login role.
    static QString author(bool server);
    // Text as the history keeps values: bytes as hex, NULL as nothing.
    static QVariant valueText(const QVariant &value);

    // Benchmarks weigh the history's own cost; the program always writes it.
    static bool isEnabled();
#ifdef VELMORA_HISTORY_SWITCH
    static void setEnabled(bool enabled);
#endif

private:
    bool onServer() const;
    void write(const SqlStatement &statement);

    QSqlDatabase m_db;
    QHash<QString, QStringList> m_columns; // by table, for deletes of many rows
};
