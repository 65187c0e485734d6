/*
 * Declares the PostgreSQL overrides of SqlDialect. Every member is const and the class declares no
 * fields, so an instance carries no state between calls.
 */
#pragma once

#include "store/sqldialect.h"

// PostgreSQL's forms: the primary key as row key (tables copied without one carry
// velmora_key), the system catalogue for column facts, ILIKE for searches.
class PostgresDialect : public SqlDialect
{
public:
    void setUp(QSqlDatabase &db) const override;
    QString name(const QString &identifier) const override;
    QString beginTransaction() const override;
    // The optional return allows a dialect to have no numbering lock for a table.
    std::optional<SqlStatement> lockNumbering(const QString &table) const override;
    QString lockForShare() const override;
    QString lockForUpdate() const override;

    // rowKey, isPlainTable and columns take the connection because they read facts about a table
    // from the database; the other members build text or values from their arguments alone.
    QString rowKey(const QSqlDatabase &db, const QString &table) const override;
    QString returningKey(const QString &key) const override;
    Inserted inserted(QSqlQuery &query) const override;
    QString isFirstRow(const QString &quotedTable) const override;

    QString sameValue(const QString &quotedField) const override;
    QString orderTerm(const QString &quotedField, bool descending) const override;
    QString numberMark() const override;
    QString trimmed(const QString &expression) const override;
    QString wholeNumbersOnly(const QString &quotedField) const override;
    Condition anyContains(const QStringList &quotedFields, const QString &text) const override;
    bool mayContain(FieldKind kind, const QString &text) const override;
    Condition keyIn(const QString &key, const QList<qint64> &keys) const override;

    QVariant money(const QString &decimal) const override;
    QVariant yesNo(bool value) const override;
    SqlStatement tableExists(const QString &table) const override;
    bool isPlainTable(const QSqlDatabase &db, const QString &table) const override;
    QList<ColumnFact> columns(const QSqlDatabase &db, const QString &table) const override;
};
