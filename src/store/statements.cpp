#include "store/statements.h"

#include "store/apperror.h"
#include "store/blanktext.h"
#include "store/sqldialect.h"
#include "store/tablenames.h"

namespace {
const char IndexId[] = "indexID";

QString account(const QString &code)
{
    return TableNames::quote(TableNames::accountTable(code));
}

QString lines(const QString &code)
{
    return TableNames::quote(TableNames::statementLineTable(code));
}

// "<field>=? AND " for a set filter, its value first among the bound ones.
QString filterCondition(const RowFilter &filter, QVariantList &values)
{
    if (!filter.isSet())
        return {};
    values << filter.value;
    return TableNames::quote(filter.field) + QStringLiteral("=? AND ");
}
} // namespace

SqlStatement Statements::selectLastBank()
{
    return {QStringLiteral("SELECT * FROM T_LastBank"), {}};
}

SqlStatement Statements::selectMenu(int category)
{
    return {QStringLiteral("SELECT * FROM T_Menu WHERE F_TYPE=?"), {category}};
}

SqlStatement Statements::lookupMenuEntry(int category, const QString &entryName)
{
    // The stored name counts without blanks at either end, as the name looked for.
    return {QStringLiteral("SELECT F_BankName,F_BankSQL FROM T_Menu WHERE F_TYPE=? AND "
                           "trim(F_BankName,?)=?"),
            {category, BlankText::characters(), entryName}};
}

SqlStatement Statements::updateLastBank(const QString &bankName, const QString &bankCode)
{
    // The first row is the one readers use; the table should never hold more.
    return {QStringLiteral("UPDATE T_LastBank SET F_BankName=?,F_BankCode=? WHERE rowid="
                           "(SELECT rowid FROM T_LastBank LIMIT 1)"),
            {bankName, bankCode}};
}

SqlStatement Statements::insertLastBank(const QString &bankName, const QString &bankCode)
{
    return {QStringLiteral("INSERT INTO T_LastBank VALUES(?,?)"), {bankName, bankCode}};
}

SqlStatement Statements::renameBank(const QString &table, const QString &rowKey, qint64 key,
                                    const QString &bankName)
{
    // The key names the rowid only while left unquoted, so it must be one of the known names.
    static const QStringList rowKeys{QStringLiteral("rowid"), QStringLiteral("oid"),
                                     QStringLiteral("_rowid_")};
    if (!rowKeys.contains(rowKey))
        throw AppError(QStringLiteral("Unknown row key '%1'").arg(rowKey));
    return {QStringLiteral("UPDATE ") + TableNames::quote(table) +
                QStringLiteral(" SET \"银行名称\"=? WHERE ") + rowKey + QStringLiteral("=?"),
            {bankName, key}};
}

QString Statements::accountList(const QString &bankCode)
{
    return QStringLiteral("SELECT * FROM ") + account(bankCode);
}

SqlStatement Statements::tableExists(const QString &table)
{
    return {QStringLiteral("SELECT 1 FROM sqlite_master WHERE type IN ('table','view') AND "
                           "name=? COLLATE NOCASE LIMIT 1"),
            {table}};
}

SqlStatement Statements::insertAccount(const QString &bankCode)
{
    return {QStringLiteral("INSERT INTO ") + account(bankCode) +
                QStringLiteral(" (备注) VALUES (?)"),
            {QString(QLatin1String(""))}};
}

SqlStatement Statements::setAccountNumber(const QString &bankCode, qint64 rowKey, qint64 number)
{
    return {QStringLiteral("UPDATE ") + account(bankCode) +
                QStringLiteral(" SET indexID=? WHERE rowid=?"),
            {number, rowKey}};
}

SqlStatement Statements::insertMoneyConfig(const QString &bankCode, qint64 number)
{
    return {QStringLiteral("INSERT INTO T_MoneyConfig (F_BankCode,indexID) VALUES (?,?)"),
            {bankCode, number}};
}

SqlStatement Statements::maxAccountNumber(const QString &bankCode)
{
    // SQLite ranks every text above every number, so an empty indexID would win a bare MAX.
    return {QStringLiteral("SELECT MAX(INDEXID) AS INDEXID FROM ") + account(bankCode) +
                QStringLiteral(" WHERE typeof(INDEXID)='integer'"),
            {}};
}

SqlStatement Statements::accountNumber(const QString &bankCode, qint64 rowKey)
{
    return {QStringLiteral("SELECT indexID FROM ") + account(bankCode) +
                QStringLiteral(" WHERE rowid=?"),
            {rowKey}};
}

SqlStatement Statements::copyAccount(const QString &bankCode, const QStringList &fields,
                                     const QString &numberField, qint64 newNumber, qint64 oldNumber)
{
    return copyRows(account(bankCode), fields, numberField, newNumber, QStringLiteral("indexID=?"),
                    {oldNumber});
}

SqlStatement Statements::firstStatementLine(const QString &bankCode, qint64 oldNumber)
{
    return {QStringLiteral("SELECT * FROM ") + lines(bankCode) +
                QStringLiteral(" WHERE indexID=? LIMIT 1"),
            {oldNumber}};
}

SqlStatement Statements::copyStatementLines(const QString &bankCode, const QStringList &fields,
                                            qint64 newNumber, qint64 oldNumber)
{
    return copyRows(lines(bankCode), fields, QLatin1String(IndexId), newNumber,
                    QStringLiteral("indexID=?"), {oldNumber});
}

SqlStatement Statements::firstMoneyConfig(qint64 oldNumber)
{
    return {QStringLiteral("SELECT * FROM T_MoneyConfig  WHERE indexID=? LIMIT 1"), {oldNumber}};
}

SqlStatement Statements::copyMoneyConfig(const QString &bankCode, const QStringList &fields,
                                         qint64 newNumber, qint64 oldNumber)
{
    return copyRows(QStringLiteral("T_MoneyConfig"), fields, QLatin1String(IndexId), newNumber,
                    QStringLiteral("F_BankCode=? AND indexID=?"), {bankCode, oldNumber});
}

SqlStatement Statements::deleteAccount(const QString &bankCode, qint64 rowKey)
{
    return {QStringLiteral("DELETE FROM ") + account(bankCode) + QStringLiteral(" WHERE rowid=?"),
            {rowKey}};
}

SqlStatement Statements::deleteMoneyConfig(const QString &bankCode, qint64 number)
{
    return {QStringLiteral("DELETE FROM T_MoneyConfig WHERE F_BankCode=? AND indexID=?"),
            {bankCode, number}};
}

SqlStatement Statements::deleteStatementLines(const QString &bankCode, qint64 number)
{
    return {QStringLiteral("DELETE FROM ") + lines(bankCode) + QStringLiteral(" WHERE indexID=?"),
            {number}};
}

SqlStatement Statements::countStatementLines(const QString &bankCode, const QList<qint64> &rowKeys)
{
    QStringList keys;
    keys.reserve(rowKeys.size());
    for (qint64 key : rowKeys)
        keys << QString::number(key);
    return {QStringLiteral("SELECT count(*) FROM ") + lines(bankCode) +
                QStringLiteral(" WHERE indexID IN (SELECT indexID FROM ") + account(bankCode) +
                QStringLiteral(" WHERE rowid IN (SELECT value FROM json_each(?)))"),
            {QLatin1Char('[') + keys.join(QLatin1Char(',')) + QLatin1Char(']')}};
}

SqlStatement Statements::statementLines(const QString &bankCode, qint64 number)
{
    return {QStringLiteral("SELECT * FROM ") + lines(bankCode) + QStringLiteral(" WHERE indexID=?"),
            {number}};
}

QString Statements::statementLineList(const QString &bankCode)
{
    return QStringLiteral("SELECT * FROM ") + lines(bankCode);
}

SqlStatement Statements::insertStatementLine(const QString &bankCode, qint64 number)
{
    return {QStringLiteral("INSERT INTO ") + lines(bankCode) +
                QStringLiteral(" (indexID) VALUES (?)"),
            {number}};
}

SqlStatement Statements::deleteStatementLine(const QString &bankCode, qint64 rowKey, qint64 number)
{
    // The account's number too: a key that has come to name another account's line stays.
    return {QStringLiteral("DELETE FROM ") + lines(bankCode) + QStringLiteral(" WHERE ") +
                SqlDialect::rowKey() + QStringLiteral("=? AND indexID=?"),
            {rowKey, number}};
}

SqlStatement Statements::statementTotals(const QString &bankCode, const QStringList &sumFields,
                                         qint64 number)
{
    QString text = QStringLiteral("SELECT count(*)");
    for (const QString &field : sumFields)
        text += QStringLiteral(",SUM(") + TableNames::quote(field) + QLatin1Char(')');
    return {text + QStringLiteral(" FROM ") + lines(bankCode) + QStringLiteral(" WHERE indexID=?"),
            {number}};
}

SqlStatement Statements::copyRows(const QString &table, const QStringList &fields,
                                  const QString &numberField, qint64 newNumber,
                                  const QString &condition, const QVariantList &conditionValues)
{
    // The number column is found by its exact name, so a column like OLDINDEXID keeps its value.
    QStringList selected;
    QVariantList values;
    for (const QString &field : fields) {
        const bool isNumber =
            !numberField.isEmpty() && field.compare(numberField, Qt::CaseInsensitive) == 0;
        if (isNumber && values.isEmpty()) {
            selected << QStringLiteral("?");
            values << newNumber;
        } else {
            selected << TableNames::quote(field);
        }
    }
    values << conditionValues;
    return {QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                TableNames::quotedList(fields) + QStringLiteral(") SELECT ") +
                selected.join(QLatin1Char(',')) + QStringLiteral(" FROM ") + table +
                QStringLiteral(" WHERE ") + condition,
            values};
}

SqlStatement Statements::accountFields(const QString &table)
{
    return {QStringLiteral("SELECT * FROM ") + TableNames::quote(table) +
                QStringLiteral(" LIMIT 0"),
            {}};
}

SqlStatement Statements::accountColumns(const QString &table)
{
    return {QStringLiteral("PRAGMA table_xinfo(") + TableNames::quote(table) + QLatin1Char(')'),
            {}};
}

SqlStatement Statements::accountKeys(const QString &table, const QString &orderField,
                                     bool descending, const RowFilter &filter)
{
    const QString key = SqlDialect::rowKey();
    QVariantList values;
    QString text =
        QStringLiteral("SELECT ") + key + QStringLiteral(" FROM ") + TableNames::quote(table);
    if (filter.isSet())
        text += QStringLiteral(" WHERE ") + filterCondition(filter, values).chopped(5);
    // The explicit key order matters: for a bare key list SQLite may walk a smaller index
    // instead of the table, which would give the rows in that index's order.
    text += QStringLiteral(" ORDER BY ");
    if (!orderField.isEmpty())
        text += TableNames::quote(orderField) +
                (descending ? QStringLiteral(" DESC,") : QStringLiteral(" ASC,"));
    return {text + key, values};
}

SqlStatement Statements::accountKeysAfter(const QString &table, qint64 afterKey, int count,
                                          const RowFilter &filter)
{
    const QString key = SqlDialect::rowKey();
    QVariantList values;
    const QString condition = filterCondition(filter, values);
    values << afterKey;
    return {QStringLiteral("SELECT ") + key + QStringLiteral(" FROM ") + TableNames::quote(table) +
                QStringLiteral(" WHERE ") + condition + key + QStringLiteral(">? ORDER BY ") + key +
                (count > 0 ? SqlDialect::limit(count) : QString()),
            values};
}

SqlStatement Statements::accountRows(const QString &table, const QList<qint64> &keys)
{
    const QString key = SqlDialect::rowKey();
    QStringList marks;
    QVariantList values;
    for (qint64 value : keys) {
        marks << QStringLiteral("?");
        values << value;
    }
    return {QStringLiteral("SELECT ") + key + QStringLiteral(",* FROM ") +
                TableNames::quote(table) + QStringLiteral(" WHERE ") + key +
                QStringLiteral(" IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
            values};
}

SqlStatement Statements::updateAccountRow(const QString &table, const QStringList &fields,
                                          const QVariantList &values, qint64 key)
{
    QStringList assignments;
    for (const QString &field : fields)
        assignments << TableNames::quote(field) + QStringLiteral("=?");
    QVariantList bound = values;
    bound << key;
    return {QStringLiteral("UPDATE ") + TableNames::quote(table) + QStringLiteral(" SET ") +
                assignments.join(QLatin1Char(',')) + QStringLiteral(" WHERE ") +
                SqlDialect::rowKey() + QStringLiteral("=?"),
            bound};
}

namespace {
// Rows where one of the fields holds the text.
SqlStatement anyFieldContains(const QStringList &fields, const QString &text)
{
    QStringList quoted;
    for (const QString &field : fields)
        quoted << TableNames::quote(field);
    const SqlDialect::Condition condition = SqlDialect::anyContains(quoted, text);
    return {condition.text, condition.values};
}
} // namespace

SqlStatement Statements::findAccountRows(const QString &table, const QStringList &fields,
                                         const QString &text, const RowFilter &filter)
{
    const QString key = SqlDialect::rowKey();
    const SqlStatement found = anyFieldContains(fields, text);
    QVariantList values;
    const QString condition = filterCondition(filter, values);
    return {QStringLiteral("SELECT ") + key + QStringLiteral(" FROM ") + TableNames::quote(table) +
                QStringLiteral(" WHERE ") + condition + found.text + QStringLiteral(" ORDER BY ") +
                key,
            values + found.values};
}

SqlStatement Statements::findNextAccount(const QString &table, const QStringList &fields,
                                         const QString &text, qint64 key, bool after,
                                         const RowFilter &filter)
{
    const QString rowKey = SqlDialect::rowKey();
    const SqlStatement found = anyFieldContains(fields, text);
    QVariantList values;
    const QString condition = filterCondition(filter, values);
    values << key;
    return {QStringLiteral("SELECT ") + rowKey + QStringLiteral(" FROM ") +
                TableNames::quote(table) + QStringLiteral(" WHERE ") + condition + rowKey +
                (after ? QStringLiteral(">?") : QStringLiteral("<=?")) + QStringLiteral(" AND ") +
                found.text + QStringLiteral(" ORDER BY ") + rowKey + SqlDialect::limit(1),
            values + found.values};
}
