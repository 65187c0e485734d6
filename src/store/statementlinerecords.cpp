#include "store/statementlinerecords.h"

#include "store/apperror.h"
#include "store/boundquery.h"
#include "store/connection.h"
#include "store/statements.h"
#include "store/transaction.h"

#include <QSqlError>
#include <QSqlQuery>

StatementLineRecords::StatementLineRecords(QString connectionName, QString bankCode)
    : m_connection(std::move(connectionName)), m_bankCode(std::move(bankCode))
{
}

qint64 StatementLineRecords::addLine(qint64 accountNumber)
{
    const QSqlQuery query =
        BoundQuery::run(m_connection, Statements::insertStatementLine(m_bankCode, accountNumber));
    bool ok = false;
    const qint64 key = query.lastInsertId().toLongLong(&ok);
    if (!ok)
        throw AppError(QStringLiteral("新增的明细找不到了。"));
    return key;
}

void StatementLineRecords::deleteLines(const QList<qint64> &rowKeys, qint64 accountNumber)
{
    QSqlDatabase db = Connection::open(m_connection);
    inTransaction(db, [&] {
        for (qint64 key : rowKeys)
            BoundQuery::run(db, Statements::deleteStatementLine(m_bankCode, key, accountNumber));
        return true;
    });
}

StatementLineRecords::Totals StatementLineRecords::totals(qint64 accountNumber,
                                                          const QStringList &sumFields) const
{
    QSqlQuery query = BoundQuery::run(
        m_connection, Statements::statementTotals(m_bankCode, sumFields, accountNumber));
    Totals totals;
    if (!query.next())
        throw AppError(query.lastError().text());
    totals.count = query.value(0).toLongLong();
    for (int i = 0; i < sumFields.size(); ++i)
        totals.sums << query.value(i + 1).toDouble();
    return totals;
}
