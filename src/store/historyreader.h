#pragma once

#include "store/sqlstatement.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

// One row of the change history, as stored: the time as UTC ISO text.
struct HistoryEntry
{
    qint64 id = 0;
    QString time;
    QString who;
    QString bank;
    QString table;
    QVariant key;
    QVariant account;
    QString action;
    QString field;
    QVariant oldValue;
    QVariant newValue;
};

// Reads the change history on a named connection, and adds what replaced the data. The
// history is read while other programs write it; reading it changes nothing. Throws AppError.
class HistoryReader
{
public:
    explicit HistoryReader(QString connectionName);

    // The account's rows (its own, its statement lines', its money row's), newest first.
    QList<HistoryEntry> account(const QString &bank, qint64 number) const;
    // Oldest first; an empty bank: every bank; number < 0: every account of the bank.
    QList<HistoryEntry> all(const QString &bank = {}, qint64 number = -1) const;
    // Newest first, at most `limit`: the bank's rows (every bank's when empty) from..to (either
    // may be invalid: open), by a person whose name holds `who`.
    QList<HistoryEntry> search(const QString &bank, const QDateTime &from, const QDateTime &to,
                               const QString &who, int limit) const;
    // The codes of the banks the history names, in order.
    QStringList banks() const;
    // How many changes were recorded from that moment on.
    qint64 countSince(const QDateTime &time) const;
    // A row of its own for a restore or an import (`restore`, `import`), committed at once.
    void appendEvent(const QString &action, const QString &note) const;

    // The time of a history row in the local time zone, for people.
    static QString localTime(const QString &utcText);

private:
    QList<HistoryEntry> read(const SqlStatement &statement) const;

    QString m_connection;
};
