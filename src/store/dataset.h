#pragma once

#include "store/sqlstatement.h"

#include <QList>
#include <QStringList>
#include <QVariant>

// A small record set over one connection: a statement's rows read at once, with a current
// row, for the small lists (catalogue, last bank, bank list, single-row lookups). The account
// grid has its own paged model. Failures throw AppError with the driver's text.
class DataSet
{
public:
    explicit DataSet(QString connectionName);

    void open(const SqlStatement &statement);
    void open(const QString &text); // a statement that is run as given
    void execute(const SqlStatement &statement);
    void close();
    QVariant lastInsertId() const { return m_lastInsertId; }

    bool isOpen() const { return m_open; }
    bool isEmpty() const { return m_rows.isEmpty(); }
    int recordCount() const { return int(m_rows.size()); }
    bool eof() const { return m_current >= m_rows.size(); }

    void first() { m_current = 0; }
    void next();
    void last() { m_current = m_rows.isEmpty() ? 0 : int(m_rows.size()) - 1; }

    const QStringList &fieldNames() const { return m_fields; }
    QVariant value(const QString &name) const;
    QString text(const QString &name) const;   // NULL reads as empty text
    qint64 integer(const QString &name) const; // throws AppError when not a whole number
    QByteArray bytes(const QString &name) const;

private:
    int fieldIndex(const QString &name) const;
    int requireField(const QString &name) const;
    const QVariantList &currentRow() const;

    QString m_connection;
    QStringList m_fields;
    QList<QVariantList> m_rows;
    int m_current = 0;
    bool m_open = false;
    QVariant m_lastInsertId;
};
