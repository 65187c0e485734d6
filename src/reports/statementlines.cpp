#include "reports/statementlines.h"

#include "store/apperror.h"
#include "store/boundquery.h"
#include "store/columnfacts.h"
#include "store/connection.h"
#include "store/fieldkind.h"
#include "store/sqldialect.h"
#include "store/statements.h"
#include "store/storedvalue.h"
#include "store/tablenames.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

StatementLines::StatementLines(const QString &connectionName, const QString &bankCode,
                               qint64 accountNumber)
    : m_model(std::make_unique<QStandardItemModel>())
{
    QHash<QString, FieldKind> kinds;
    for (const ColumnFact &column :
         ColumnFacts::read(connectionName, TableNames::statementLineTable(bankCode)))
        kinds.insert(column.name, FieldKinds::fromDeclaredType(column.declaredType));
    // Read by hand: the bound query runs forward only, which a query model does not take.
    // In key order, so that of two lines of one day the later one is the later row.
    const QSqlDatabase db = Connection::open(connectionName);
    const SqlDialect &dialect = SqlDialect::of(db);
    QSqlQuery query = BoundQuery::run(
        db, Statements::statementLines(dialect, bankCode,
                                       dialect.rowKey(db, TableNames::statementLineTable(bankCode)),
                                       accountNumber));
    const QSqlRecord record = query.record();
    m_model->setColumnCount(record.count());
    while (query.next()) {
        QList<QStandardItem *> row;
        for (int column = 0; column < record.count(); ++column) {
            auto *item = new QStandardItem;
            item->setData(StoredValue::fromDriver(query.value(column)), Qt::DisplayRole);
            row.append(item);
        }
        m_model->appendRow(row);
    }
    if (query.lastError().isValid())
        throw AppError(query.lastError().text());

    QList<ReportColumn> columns;
    for (int column = 0; column < record.count(); ++column) {
        const QString field = record.fieldName(column);
        if (!ColumnFacts::isKeyColumn(field))
            columns.append({column, field, kinds.value(field, FieldKind::Other)});
    }
    m_table = ReportTable(m_model.get(), columns);
}
