/*
 * Loads one account's statement lines into a QStandardItemModel owned by this object and exposes
 * them as a ReportTable over that model.
 */
#include "reports/statementlines.h"

#include "store/columnfacts.h"
#include "store/statementlinerecords.h"

StatementLines::StatementLines(const QString &connectionName, const QString &bankCode,
                               qint64 accountNumber)
    : m_model(std::make_unique<QStandardItemModel>())
{
    // Any read error propagates out of the constructor, so no half-built object is left.
    const StatementLineRecords::Lines lines =
        StatementLineRecords(connectionName, bankCode).allLines(accountNumber);
    m_model->setColumnCount(int(lines.fields.size()));
    for (const QList<QVariant> &values : lines.rows) {
        QList<QStandardItem *> row;
        for (const QVariant &value : values) {
            auto *item = new QStandardItem;
            // Values go into the display role unchanged, as ReportTable expects stored values
            // there.
            item->setData(value, Qt::DisplayRole);
            row.append(item);
        }
        m_model->appendRow(row);
    }
    QList<ReportColumn> columns;
    for (int column = 0; column < lines.fields.size(); ++column) {
        // Key columns are skipped, but every other column keeps its model index as its section.
        if (!ColumnFacts::isKeyColumn(lines.fields.at(column)))
            columns.append({column, lines.fields.at(column), lines.kinds.at(column)});
    }
    // The table holds a raw pointer to the model. The unique_ptr keeps that model alive for as
    // long as this object lives.
    m_table = ReportTable(m_model.get(), columns);
}
