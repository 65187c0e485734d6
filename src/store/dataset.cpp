/*
 * Holds a whole result in memory. open() runs the statement through BoundQuery on the named
 * connection, copies the field names and every row, then the accessors read the current row by
 * field name, matched without regard to case. execute() runs a statement for its effect and keeps
 * only its last insert id. Both call close() first, so earlier rows and position are gone even
 * when the new statement throws.
 */
#include "store/dataset.h"

#include "store/apperror.h"
#include "store/boundquery.h"
#include "store/connection.h"
#include "store/storefault.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

DataSet::DataSet(QString connectionName) : m_connection(std::move(connectionName)) {}

void DataSet::open(const SqlStatement &statement)
{
    // Closing first means a failing run leaves the set empty and closed, not holding the previous
    // rows.
    close();
    QSqlQuery query = BoundQuery::run(m_connection, statement);
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        m_fields << record.fieldName(i);
    while (query.next()) {
        QVariantList row;
        row.reserve(record.count());
        for (int i = 0; i < record.count(); ++i)
            row << query.value(i);
        m_rows << row;
    }
    // An error met while stepping through rows shows here, after the loop; m_open stays false.
    if (query.lastError().isValid())
        throw StoreFault::fromSql(query.lastError());
    m_open = true;
}

void DataSet::open(const QString &text)
{
    open(SqlStatement{text, {}});
}

void DataSet::execute(const SqlStatement &statement)
{
    close();
    const QSqlQuery query = BoundQuery::run(m_connection, statement);
    // execute() leaves m_open false, so isOpen() is false afterwards.
    m_lastInsertId = query.lastInsertId();
}

void DataSet::close()
{
    m_fields.clear();
    m_rows.clear();
    m_current = 0;
    m_open = false;
}

void DataSet::next()
{
    if (!eof())
        ++m_current;
}

QVariant DataSet::value(const QString &name) const
{
    return currentRow().at(requireField(name));
}

QString DataSet::text(const QString &name) const
{
    const QVariant v = value(name);
    return v.isNull() ? QString() : v.toString();
}

qint64 DataSet::integer(const QString &name) const
{
    bool ok = false;
    // Reads through text(), so NULL becomes empty text and throws; " 42 " gives 42, "4.5" throws.
    const qint64 number = text(name).trimmed().toLongLong(&ok);
    if (!ok)
        throw AppError(QStringLiteral("'%1' is not a valid integer value").arg(text(name)));
    return number;
}

QByteArray DataSet::bytes(const QString &name) const
{
    return value(name).toByteArray();
}

int DataSet::fieldIndex(const QString &name) const
{
    // With duplicate names, such as two "id" columns from a join, the first one wins.
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int DataSet::requireField(const QString &name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw AppError(QStringLiteral("Field '%1' not found").arg(name));
    return index;
}

const QVariantList &DataSet::currentRow() const
{
    // Covers an empty set, a next() past the last row, and last() on an empty set, where m_current
    // is 0.
    if (eof())
        throw AppError(QStringLiteral("没有当前记录！"));
    return m_rows.at(m_current);
}
