/*
 * Builds, without running anything, the SQL text and the ordered bound values of each query the
 * store issues, returned as SqlStatement. Per-bank tables are named through TableNames and quoted,
 * while the program's fixed table and column names go through the dialect's name(). Engine
 * differences such as limits, row locks, returned keys, trimming and null-matching comparison come
 * from SqlDialect pieces spliced into the text. Values are appended in the same left-to-right
 * order as the marks they fill. copyRows serves the three INSERT ... SELECT copies of an account,
 * its lines and its money configuration.
 */
#include "store/statements.h"

#include "store/apperror.h"
#include "store/blanktext.h"
#include "store/sqldialect.h"
#include "store/tablenames.h"

#include <QRegularExpression>

namespace {
// Kept raw besides going through name(): copyStatementLines and copyMoneyConfig hand this form to
// copyRows, which matches it against column names without regard to case.
const QString IndexId = QStringLiteral("indexID");

// The bank's account table, and below it its statement-line table, quoted for use in the text.
QString account(const QString &code)
{
    return TableNames::quote(TableNames::accountTable(code));
}

QString lines(const QString &code)
{
    return TableNames::quote(TableNames::statementLineTable(code));
}

// The fixed names of the program's own tables and columns, as the engine wants them written.
QString indexId(const SqlDialect &d)
{
    return d.name(IndexId);
}

QString moneyConfig(const SqlDialect &d)
{
    return d.name(QStringLiteral("T_MoneyConfig"));
}

QString lastBank(const SqlDialect &d)
{
    return d.name(QStringLiteral("T_LastBank"));
}

QString codeColumn(const SqlDialect &d)
{
    return d.name(QStringLiteral("F_BankCode"));
}

QString nameColumn(const SqlDialect &d)
{
    return d.name(QStringLiteral("F_BankName"));
}

// Ends in an open WHERE with one mark, so the category must be the first bound value and further
// conditions join with AND, as lookupMenuEntry does.
QString menu(const SqlDialect &d)
{
    return d.name(QStringLiteral("T_Menu")) + QStringLiteral(" WHERE ") +
           d.name(QStringLiteral("F_TYPE")) + QStringLiteral("=?");
}

// "<field>=? AND " for a set filter, its value first among the bound ones.
QString filterCondition(const RowFilter &filter, QVariantList &values)
{
    // Adds the filter's value to values while writing the condition, so it must be called before
    // any later value is appended. A filter on Kind with value 3 gives the quoted Kind followed by
    // =? AND, and values gains 3; an unset filter adds nothing and gives an empty string.
    if (!filter.isSet())
        return {};
    values << filter.value;
    return TableNames::quote(filter.field) + QStringLiteral("=? AND ");
}

// Rows where one of the fields holds the text.
SqlDialect::Condition anyFieldContains(const SqlDialect &d, const QStringList &fields,
                                       const QString &text)
{
    // The OR of containment tests and their values come from the dialect; only the field names are
    // quoted here.
    QStringList quoted;
    for (const QString &field : fields)
        quoted << TableNames::quote(field);
    return d.anyContains(quoted, text);
}
} // namespace

SqlStatement Statements::selectLastBank(const SqlDialect &d)
{
    return {QStringLiteral("SELECT * FROM ") + lastBank(d), {}};
}

SqlStatement Statements::selectMenu(const SqlDialect &d, int category)
{
    return {QStringLiteral("SELECT * FROM ") + menu(d), {category}};
}

SqlStatement Statements::selectMenuSlice(const SqlDialect &d, int category, int first, int count)
{
    // Built on selectMenu, so the category stays the only bound value and the offset goes into the
    // text as a number. With first 20 and count 10 it reads rows 20 to 29.
    SqlStatement statement = selectMenu(d, category);
    statement.text += d.limit(count) + QStringLiteral(" OFFSET ") + QString::number(first);
    return statement;
}

// Values follow the marks in text order: the category for menu's WHERE, then
// BlankText::characters() for the dialect's trim of the stored name, then the name looked for.
SqlStatement Statements::lookupMenuEntry(const SqlDialect &d, int category,
                                         const QString &entryName)
{
    // The stored name counts without blanks at either end, as the name looked for.
    return {QStringLiteral("SELECT ") + nameColumn(d) + QLatin1Char(',') +
                d.name(QStringLiteral("F_BankSQL")) + QStringLiteral(" FROM ") + menu(d) +
                QStringLiteral(" AND ") + d.trimmed(nameColumn(d)) + QStringLiteral("=?"),
            {category, BlankText::characters(), entryName}};
}

SqlStatement Statements::updateLastBank(const SqlDialect &d, const QString &bankName,
                                        const QString &bankCode)
{
    // The first row is the one readers use; the table should never hold more.
    return {QStringLiteral("UPDATE ") + lastBank(d) + QStringLiteral(" SET ") + nameColumn(d) +
                QStringLiteral("=?,") + codeColumn(d) + QStringLiteral("=? WHERE ") +
                d.isFirstRow(lastBank(d)),
            {bankName, bankCode}};
}

SqlStatement Statements::insertLastBank(const SqlDialect &d, const QString &bankName,
                                        const QString &bankCode)
{
    // No column list: the two values fill the table's columns in its own order, name then code.
    return {QStringLiteral("INSERT INTO ") + lastBank(d) + QStringLiteral(" VALUES(?,?)"),
            {bankName, bankCode}};
}

SqlStatement Statements::renameBank(const QString &table, const QString &rowKey, qint64 key,
                                    const QString &bankName)
{
    // The key goes into the text: a rowid name, left unquoted, or one quoted column name.
    static const QStringList rowids{QStringLiteral("rowid"), QStringLiteral("oid"),
                                    QStringLiteral("_rowid_")};
    // Admits one double-quoted name with any inner quote doubled and at least one character
    // inside: a quoted Key passes, a bare Key or a single quote inside fails. The rowid names are
    // compared with case, so ROWID is refused.
    static const QRegularExpression quoted(QStringLiteral(R"re(^"(?:[^"]|"")+"$)re"));
    if (!rowids.contains(rowKey) && !quoted.match(rowKey).hasMatch())
        throw AppError(QStringLiteral("Unknown row key '%1'").arg(rowKey));
    return {QStringLiteral("UPDATE ") + TableNames::quote(table) +
                QStringLiteral(" SET \"银行名称\"=? WHERE ") + rowKey + QStringLiteral("=?"),
            {bankName, key}};
}

SqlStatement Statements::insertAccount(const SqlDialect &d, const QString &bankCode,
                                       const QString &rowKey)
{
    // Only the remark column is written, as an empty string; the other columns, indexID among
    // them, take their defaults, and returningKey asks for the new row's key, by which
    // setAccountNumber can number it.
    return {QStringLiteral("INSERT INTO ") + account(bankCode) + QStringLiteral(" (") +
                d.name(QStringLiteral("备注")) + QStringLiteral(") VALUES (?)") +
                d.returningKey(rowKey),
            {QString(QLatin1String(""))}};
}

SqlStatement Statements::setAccountNumber(const SqlDialect &d, const QString &bankCode,
                                          const QString &rowKey, qint64 key, qint64 number)
{
    // Puts the number on the row named by rowKey; values bind number then key as their marks
    // appear.
    return {QStringLiteral("UPDATE ") + account(bankCode) + QStringLiteral(" SET ") + indexId(d) +
                QStringLiteral("=? WHERE ") + rowKey + QStringLiteral("=?"),
            {number, key}};
}

SqlStatement Statements::insertMoneyConfig(const SqlDialect &d, const QString &bankCode,
                                           qint64 number)
{
    return {QStringLiteral("INSERT INTO ") + moneyConfig(d) + QStringLiteral(" (") + codeColumn(d) +
                QLatin1Char(',') + indexId(d) + QStringLiteral(") VALUES (?,?)"),
            {bankCode, number}};
}

SqlStatement Statements::maxAccountNumber(const SqlDialect &d, const QString &bankCode)
{
    // The maximum is named INDEXID through the dialect; the whole-number restriction is the
    // dialect's, appended after the table, and binds no value here.
    return {QStringLiteral("SELECT MAX(") + indexId(d) + QStringLiteral(") AS ") +
                d.name(QStringLiteral("INDEXID")) + QStringLiteral(" FROM ") + account(bankCode) +
                d.wholeNumbersOnly(indexId(d)),
            {}};
}

SqlStatement Statements::accountNumber(const SqlDialect &d, const QString &bankCode,
                                       const QString &rowKey, qint64 key)
{
    return {QStringLiteral("SELECT ") + indexId(d) + QStringLiteral(" FROM ") + account(bankCode) +
                QStringLiteral(" WHERE ") + rowKey + QStringLiteral("=?"),
            {key}};
}

SqlStatement Statements::accountNumberToDelete(const SqlDialect &d, const QString &bankCode,
                                               const QString &rowKey, qint64 key)
{
    SqlStatement select = accountNumber(d, bankCode, rowKey, key);
    // The dialect's lock clause is appended after the WHERE of accountNumber.
    select.text += d.lockForUpdate();
    return select;
}

SqlStatement Statements::keepAccountsNumbered(const SqlDialect &d, const QString &bankCode,
                                              qint64 number)
{
    // Selects the rows with that number with the dialect's shared-lock clause appended after the
    // WHERE.
    return {QStringLiteral("SELECT ") + indexId(d) + QStringLiteral(" FROM ") + account(bankCode) +
                QStringLiteral(" WHERE ") + indexId(d) + QStringLiteral("=?") + d.lockForShare(),
            {number}};
}

SqlStatement Statements::copyAccount(const SqlDialect &d, const QString &bankCode,
                                     const QString &rowKey, const QStringList &fields,
                                     const QString &numberField, qint64 newNumber, qint64 oldNumber)
{
    // copyRows builds the INSERT ... SELECT from the account table into itself; returningKey is
    // added after the whole statement so the copy's new key comes back. With an empty numberField
    // every column keeps its old value.
    SqlStatement copy = copyRows(d, account(bankCode), fields, numberField, newNumber,
                                 indexId(d) + QStringLiteral("=?"), {oldNumber});
    copy.text += d.returningKey(rowKey);
    return copy;
}

SqlStatement Statements::firstStatementLine(const SqlDialect &d, const QString &bankCode,
                                            qint64 oldNumber)
{
    // At most one line of the old number, by the dialect's limit.
    return {QStringLiteral("SELECT * FROM ") + lines(bankCode) + QStringLiteral(" WHERE ") +
                indexId(d) + QStringLiteral("=?") + d.limit(1),
            {oldNumber}};
}

SqlStatement Statements::copyStatementLines(const SqlDialect &d, const QString &bankCode,
                                            const QStringList &fields, qint64 newNumber,
                                            qint64 oldNumber)
{
    // The raw IndexId, so the copied lines' number column takes newNumber while the old number
    // only selects them.
    return copyRows(d, lines(bankCode), fields, IndexId, newNumber,
                    indexId(d) + QStringLiteral("=?"), {oldNumber});
}

SqlStatement Statements::firstMoneyConfig(const SqlDialect &d, qint64 oldNumber)
{
    return {QStringLiteral("SELECT * FROM ") + moneyConfig(d) + QStringLiteral("  WHERE ") +
                indexId(d) + QStringLiteral("=?") + d.limit(1),
            {oldNumber}};
}

SqlStatement Statements::copyMoneyConfig(const SqlDialect &d, const QString &bankCode,
                                         const QStringList &fields, qint64 newNumber,
                                         qint64 oldNumber)
{
    // Money rows are picked by bank code and old number together; those values follow newNumber in
    // that order.
    return copyRows(d, moneyConfig(d), fields, IndexId, newNumber,
                    codeColumn(d) + QStringLiteral("=? AND ") + indexId(d) + QStringLiteral("=?"),
                    {bankCode, oldNumber});
}

SqlStatement Statements::deleteAccount(const QString &bankCode, const QString &rowKey, qint64 key)
{
    // Needs no dialect: the per-bank table and the row key are all it names.
    return {QStringLiteral("DELETE FROM ") + account(bankCode) + QStringLiteral(" WHERE ") +
                rowKey + QStringLiteral("=?"),
            {key}};
}

SqlStatement Statements::deleteMoneyConfig(const SqlDialect &d, const QString &bankCode,
                                           qint64 number)
{
    return {QStringLiteral("DELETE FROM ") + moneyConfig(d) + QStringLiteral(" WHERE ") +
                codeColumn(d) + QStringLiteral("=? AND ") + indexId(d) + QStringLiteral("=?"),
            {bankCode, number}};
}

SqlStatement Statements::deleteUntouchedAccount(const SqlDialect &d, const QString &bankCode,
                                                const QString &rowKey, qint64 key, qint64 number,
                                                const QStringList &fields,
                                                const QVariantList &values)
{
    // Bound order follows the text: the key, then the given values in field order for the
    // dialect's sameValue tests, then the number for the NOT EXISTS test on the lines. Key 7,
    // fields A and B holding x and y, and number 12 bind 7, x, y, 12. The delete hits nothing once
    // a field has changed or a line exists.
    QString condition = rowKey + QStringLiteral("=?");
    for (const QString &field : fields)
        condition += QStringLiteral(" AND ") + d.sameValue(TableNames::quote(field));
    condition += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM ") + lines(bankCode) +
                 QStringLiteral(" WHERE ") + indexId(d) + QStringLiteral("=?)");
    QVariantList bound{key};
    bound << values << number;
    return {QStringLiteral("DELETE FROM ") + account(bankCode) + QStringLiteral(" WHERE ") +
                condition,
            bound};
}

SqlStatement Statements::deleteStatementLines(const SqlDialect &d, const QString &bankCode,
                                              qint64 number)
{
    return {QStringLiteral("DELETE FROM ") + lines(bankCode) + QStringLiteral(" WHERE ") +
                indexId(d) + QStringLiteral("=?"),
            {number}};
}

SqlStatement Statements::countStatementLines(const SqlDialect &d, const QString &bankCode,
                                             const QString &rowKey, const QList<qint64> &keys)
{
    // The dialect turns the key list into a condition and its values; the inner SELECT maps those
    // account rows to their numbers, and lines are counted by number.
    const SqlDialect::Condition inRows = d.keyIn(rowKey, keys);
    return {QStringLiteral("SELECT count(*) FROM ") + lines(bankCode) + QStringLiteral(" WHERE ") +
                indexId(d) + QStringLiteral(" IN (SELECT ") + indexId(d) +
                QStringLiteral(" FROM ") + account(bankCode) + QStringLiteral(" WHERE ") +
                inRows.text + QLatin1Char(')'),
            inRows.values};
}

SqlStatement Statements::statementLines(const SqlDialect &d, const QString &bankCode,
                                        const QString &rowKey, qint64 number)
{
    // Ordered by the row key, the order allLines reports.
    return {QStringLiteral("SELECT * FROM ") + lines(bankCode) + QStringLiteral(" WHERE ") +
                indexId(d) + QStringLiteral("=? ORDER BY ") + rowKey,
            {number}};
}

SqlStatement Statements::insertStatementLine(const SqlDialect &d, const QString &bankCode,
                                             const QString &rowKey, qint64 number)
{
    // Only the number is written; every other column takes its default, and returningKey asks the
    // engine for the new key.
    return {QStringLiteral("INSERT INTO ") + lines(bankCode) + QStringLiteral(" (") + indexId(d) +
                QStringLiteral(") VALUES (?)") + d.returningKey(rowKey),
            {number}};
}

SqlStatement Statements::deleteStatementLine(const SqlDialect &d, const QString &bankCode,
                                             const QString &rowKey, qint64 key, qint64 number)
{
    // The account's number too: a key that has come to name another account's line stays.
    return {QStringLiteral("DELETE FROM ") + lines(bankCode) + QStringLiteral(" WHERE ") + rowKey +
                QStringLiteral("=? AND ") + indexId(d) + QStringLiteral("=?"),
            {key, number}};
}

SqlStatement Statements::statementTotals(const SqlDialect &d, const QString &bankCode,
                                         const QStringList &sumFields, qint64 number)
{
    // Column 0 is the count, then one SUM per field in the given order, the positions totals()
    // reads.
    QString text = QStringLiteral("SELECT count(*)");
    for (const QString &field : sumFields)
        text += QStringLiteral(",SUM(") + TableNames::quote(field) + QLatin1Char(')');
    return {text + QStringLiteral(" FROM ") + lines(bankCode) + QStringLiteral(" WHERE ") +
                indexId(d) + QStringLiteral("=?"),
            {number}};
}

SqlStatement Statements::closingLine(const SqlDialect &dialect, const QString &bankCode,
                                     const QStringList &fields, const QString &dateField,
                                     const QString &rowKey, qint64 number)
{
    QStringList selected;
    for (const QString &field : fields)
        selected << TableNames::quote(field);
    QString order;
    if (!dateField.isEmpty()) {
        // Spelled out: the engines put NULL at opposite ends of a descending order.
        const QString date = TableNames::quote(dateField);
        // Dated lines sort first, latest date first, then undated ones; ties go to the larger key.
        // Lines with keys 1 and 3 on the same date and key 2 undated order as 3, 1, 2, so key 3 is
        // returned.
        order = QStringLiteral("CASE WHEN ") + date +
                QStringLiteral(" IS NULL THEN 1 ELSE 0 END,") + date + QStringLiteral(" DESC,");
    }
    return {QStringLiteral("SELECT ") + selected.join(QLatin1Char(',')) + QStringLiteral(" FROM ") +
                lines(bankCode) + QStringLiteral(" WHERE ") + indexId(dialect) +
                QStringLiteral("=? ORDER BY ") + order + rowKey + QStringLiteral(" DESC") +
                dialect.limit(1),
            {number}};
}

SqlStatement Statements::copyRows(const SqlDialect &d, const QString &table,
                                  const QStringList &fields, const QString &numberField,
                                  qint64 newNumber, const QString &condition,
                                  const QVariantList &conditionValues)
{
    // The number column is found by its exact name, so a column like OLDINDEXID keeps its value.
    QStringList selected;
    QVariantList values;
    // Only the first field matching numberField, compared without case, becomes the dialect's
    // number mark bound to newNumber; values is empty until then, so a second match copies its own
    // value. Fields indexID, Name, Amount with numberField indexID select the mark, Name, Amount
    // and bind newNumber, then the condition's values.
    for (const QString &field : fields) {
        const bool isNumber =
            !numberField.isEmpty() && field.compare(numberField, Qt::CaseInsensitive) == 0;
        if (isNumber && values.isEmpty()) {
            selected << d.numberMark();
            values << newNumber;
        } else {
            selected << TableNames::quote(field);
        }
    }
    values << conditionValues;
    // Inserts into the table it reads from, with the same column list on both sides.
    return {QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                TableNames::quotedList(fields) + QStringLiteral(") SELECT ") +
                selected.join(QLatin1Char(',')) + QStringLiteral(" FROM ") + table +
                QStringLiteral(" WHERE ") + condition,
            values};
}

SqlStatement Statements::accountFields(const QString &table)
{
    // LIMIT 0 is written directly: the result carries the columns but no rows.
    return {QStringLiteral("SELECT * FROM ") + TableNames::quote(table) +
                QStringLiteral(" LIMIT 0"),
            {}};
}

SqlStatement Statements::accountKeys(const SqlDialect &dialect, const QString &table,
                                     const QString &rowKey, const QString &orderField,
                                     bool descending, const RowFilter &filter)
{
    QVariantList values;
    QString text =
        QStringLiteral("SELECT ") + rowKey + QStringLiteral(" FROM ") + TableNames::quote(table);
    // With nothing else in the WHERE, the trailing AND with its spaces, five characters, is
    // chopped off.
    if (filter.isSet())
        text += QStringLiteral(" WHERE ") + filterCondition(filter, values).chopped(5);
    // The explicit key order matters: for a bare key list SQLite may walk a smaller index
    // instead of the table, which would give the rows in that index's order.
    text += QStringLiteral(" ORDER BY ");
    // The row key is always the last term, so rows equal in the chosen column stay in key order.
    if (!orderField.isEmpty())
        text += dialect.orderTerm(TableNames::quote(orderField), descending) + QLatin1Char(',');
    return {text + rowKey, values};
}

SqlStatement Statements::accountKeysAfter(const SqlDialect &dialect, const QString &table,
                                          const QString &rowKey, qint64 afterKey, int count,
                                          const RowFilter &filter)
{
    QVariantList values;
    // The filter's value first, then afterKey, matching the text; a count of 0 or less adds no
    // limit.
    const QString condition = filterCondition(filter, values);
    values << afterKey;
    return {QStringLiteral("SELECT ") + rowKey + QStringLiteral(" FROM ") +
                TableNames::quote(table) + QStringLiteral(" WHERE ") + condition + rowKey +
                QStringLiteral(">? ORDER BY ") + rowKey +
                (count > 0 ? dialect.limit(count) : QString()),
            values};
}

SqlStatement Statements::accountRows(const QString &table, const QString &rowKey,
                                     const QList<qint64> &keys)
{
    // One mark per key; the row key is selected ahead of *, so column 0 is the key whatever the
    // table's columns.
    QStringList marks;
    QVariantList values;
    for (qint64 value : keys) {
        marks << QStringLiteral("?");
        values << value;
    }
    return {QStringLiteral("SELECT ") + rowKey + QStringLiteral(",* FROM ") +
                TableNames::quote(table) + QStringLiteral(" WHERE ") + rowKey +
                QStringLiteral(" IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
            values};
}

SqlStatement Statements::updateAccountRow(const SqlDialect &dialect, const QString &table,
                                          const QString &rowKey, const QStringList &fields,
                                          const QVariantList &values, qint64 key,
                                          const QStringList &readFields,
                                          const QVariantList &readValues)
{
    // Bound order: the new values in SET order, the key, then readValues for the sameValue tests
    // of readFields. With no read fields the row is written by key alone.
    QStringList assignments;
    for (const QString &field : fields)
        assignments << TableNames::quote(field) + QStringLiteral("=?");
    QString condition = rowKey + QStringLiteral("=?");
    for (const QString &field : readFields)
        condition += QStringLiteral(" AND ") + dialect.sameValue(TableNames::quote(field));
    QVariantList bound = values;
    bound << key << readValues;
    return {QStringLiteral("UPDATE ") + TableNames::quote(table) + QStringLiteral(" SET ") +
                assignments.join(QLatin1Char(',')) + QStringLiteral(" WHERE ") + condition,
            bound};
}

SqlStatement Statements::findAccountRows(const SqlDialect &dialect, const QString &table,
                                         const QString &rowKey, const QStringList &fields,
                                         const QString &text, const RowFilter &filter)
{
    // The filter's value binds before found's values, as its condition comes first in the text.
    const SqlDialect::Condition found = anyFieldContains(dialect, fields, text);
    QVariantList values;
    const QString condition = filterCondition(filter, values);
    return {QStringLiteral("SELECT ") + rowKey + QStringLiteral(" FROM ") +
                TableNames::quote(table) + QStringLiteral(" WHERE ") + condition + found.text +
                QStringLiteral(" ORDER BY ") + rowKey,
            values + found.values};
}

SqlStatement Statements::findNextAccount(const SqlDialect &dialect, const QString &table,
                                         const QString &rowKey, const QStringList &fields,
                                         const QString &text, qint64 key, bool after,
                                         const RowFilter &filter)
{
    // after picks keys above key, otherwise keys up to and with it; both ascend, so the smallest
    // match comes first. Values go filter, key, then found's.
    const SqlDialect::Condition found = anyFieldContains(dialect, fields, text);
    QVariantList values;
    const QString condition = filterCondition(filter, values);
    values << key;
    return {QStringLiteral("SELECT ") + rowKey + QStringLiteral(" FROM ") +
                TableNames::quote(table) + QStringLiteral(" WHERE ") + condition + rowKey +
                (after ? QStringLiteral(">?") : QStringLiteral("<=?")) + QStringLiteral(" AND ") +
                found.text + QStringLiteral(" ORDER BY ") + rowKey + dialect.limit(1),
            values + found.values};
}
