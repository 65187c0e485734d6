#pragma once

#include "reports/reporttable.h"

#include <QStandardItemModel>
#include <memory>

// The statement lines of one account, read whole for a printout, in the table's order, with
// every column but the keys.
class StatementLines
{
public:
    // Throws AppError when the lines cannot be read.
    StatementLines(const QString &connectionName, const QString &bankCode, qint64 accountNumber);

    const ReportTable &table() const { return m_table; }

private:
    std::unique_ptr<QStandardItemModel> m_model;
    ReportTable m_table;
};
