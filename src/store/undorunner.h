#pragma once

#include "store/undostep.h"

#include <QSqlDatabase>
#include <QString>

// Runs the inverse of an undo step on a connection, in one transaction with its history, and
// gives the step that takes it back in turn. Throws AppError (kind Refused when the step can no
// longer be taken back); nothing has changed then.
class UndoRunner
{
public:
    explicit UndoRunner(QString connectionName);

    UndoStep takeBack(const UndoStep &step);

private:
    UndoStep restoreFields(const UndoStep &step);
    UndoStep restoreGroup(const UndoStep &step);
    // Inside the caller's transaction.
    UndoStep restoreFieldsIn(QSqlDatabase &db, const UndoStep &step);
    UndoStep removeAdded(const UndoStep &step);
    UndoStep bringBackAccounts(const UndoStep &step);
    UndoStep bringBackLines(const UndoStep &step);

    QList<qint64> keysWhere(QSqlDatabase &db, const QString &table, const QString &condition,
                            const QVariantList &values) const;
    void insertFromHistory(QSqlDatabase &db, const UndoStep &step, const QString &table,
                           const QList<qint64> &accounts) const;

    QString m_connection;
};
