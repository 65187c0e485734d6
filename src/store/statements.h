#pragma once

#include "store/rowfilter.h"
#include "store/sqlstatement.h"

#include <QStringList>

class SqlDialect;

// Every statement the program issues, one function each. Values are bound, never pasted;
// per-bank names are quoted, the program's fixed names written as the connection's dialect
// wants them. Throws AppError for a bank code that would change a name. A row key is the
// expression the dialect gave for the table (SqlDialect::rowKey).
class Statements
{
public:
    static SqlStatement selectLastBank(const SqlDialect &d);
    static SqlStatement selectMenu(const SqlDialect &d, int category);
    // Rows first .. first + count - 1 of selectMenu's result, counted from 0.
    static SqlStatement selectMenuSlice(const SqlDialect &d, int category, int first, int count);
    static SqlStatement lookupMenuEntry(const SqlDialect &dialect, int category,
                                        const QString &entryName);
    static SqlStatement updateLastBank(const SqlDialect &dialect, const QString &bankName,
                                       const QString &bankCode);
    static SqlStatement insertLastBank(const SqlDialect &d, const QString &bankName,
                                       const QString &bankCode);
    // A bank renamed in the bank list, stored in the list's table by row key. rowKey is one of
    // SQLite's names for the rowid (rowid, oid, _rowid_) or a quoted column; throws AppError for
    // anything else.
    static SqlStatement renameBank(const QString &table, const QString &rowKey, qint64 key,
                                   const QString &bankName);

    static SqlStatement insertAccount(const SqlDialect &dialect, const QString &bankCode,
                                      const QString &rowKey);
    static SqlStatement setAccountNumber(const SqlDialect &d, const QString &bankCode,
                                         const QString &rowKey, qint64 key, qint64 number);
    static SqlStatement insertMoneyConfig(const SqlDialect &d, const QString &bankCode,
                                          qint64 number);
    // The largest whole-number indexID; blanks and texts don't count. NULL for none.
    static SqlStatement maxAccountNumber(const SqlDialect &dialect, const QString &bankCode);
    static SqlStatement accountNumber(const SqlDialect &d, const QString &bankCode,
                                      const QString &rowKey, qint64 key);
    // The same, the row locked against other clerks until the transaction ends, for a delete.
    static SqlStatement accountNumberToDelete(const SqlDialect &d, const QString &bankCode,
                                              const QString &rowKey, qint64 key);
    // The accounts numbered so, kept from being changed or deleted until the transaction ends,
    // for a copy of them.
    static SqlStatement keepAccountsNumbered(const SqlDialect &d, const QString &bankCode,
                                             qint64 number);
    // fields: the columns copied, in table order; numberField: the one among them that takes
    // newNumber instead of its own value (empty when the table numbers the copy itself).
    static SqlStatement copyAccount(const SqlDialect &dialect, const QString &bankCode,
                                    const QString &rowKey, const QStringList &fields,
                                    const QString &numberField, qint64 newNumber, qint64 oldNumber);
    static SqlStatement firstStatementLine(const SqlDialect &d, const QString &bankCode,
                                           qint64 oldNumber);
    static SqlStatement copyStatementLines(const SqlDialect &dialect, const QString &bankCode,
                                           const QStringList &fields, qint64 newNumber,
                                           qint64 oldNumber);
    static SqlStatement firstMoneyConfig(const SqlDialect &d, qint64 oldNumber);
    static SqlStatement copyMoneyConfig(const SqlDialect &dialect, const QString &bankCode,
                                        const QStringList &fields, qint64 newNumber,
                                        qint64 oldNumber);
    static SqlStatement deleteAccount(const QString &bankCode, const QString &rowKey, qint64 key);
    static SqlStatement deleteMoneyConfig(const SqlDialect &d, const QString &bankCode,
                                          qint64 number);
    // The row by key, only while each field still holds its given value and the account owns no
    // statement line.
    static SqlStatement deleteUntouchedAccount(const SqlDialect &d, const QString &bankCode,
                                               const QString &rowKey, qint64 key, qint64 number,
                                               const QStringList &fields,
                                               const QVariantList &values);
    static SqlStatement deleteStatementLines(const SqlDialect &d, const QString &bankCode,
                                             qint64 number);
    // Statement lines owned by the accounts in the given rows; the keys go as one bound value,
    // so any number of rows is one statement.
    static SqlStatement countStatementLines(const SqlDialect &dialect, const QString &bankCode,
                                            const QString &rowKey, const QList<qint64> &keys);
    // An account's lines in key order.
    static SqlStatement statementLines(const SqlDialect &d, const QString &bankCode,
                                       const QString &rowKey, qint64 number);
    static SqlStatement insertStatementLine(const SqlDialect &dialect, const QString &bankCode,
                                            const QString &rowKey, qint64 number);
    static SqlStatement deleteStatementLine(const SqlDialect &d, const QString &bankCode,
                                            const QString &rowKey, qint64 key, qint64 number);
    // Count of an account's lines, then the sum of each of the given columns.
    static SqlStatement statementTotals(const SqlDialect &d, const QString &bankCode,
                                        const QStringList &sumFields, qint64 number);
    // The given columns of an account's last line: by the date column (lines without a date
    // before any dated one; none given when the table has no date column), then by key.
    static SqlStatement closingLine(const SqlDialect &dialect, const QString &bankCode,
                                    const QStringList &fields, const QString &dateField,
                                    const QString &rowKey, qint64 number);

    // The account grid reads its table in pages by row key instead of all at once. These take
    // the table's name as the list statement names it; they quote it.
    static SqlStatement accountFields(const QString &table); // no rows, just the fields
    // Keys in list order: storage order, or by a column (ties in storage order). The statements
    // that read keys take only the rows of the filter when it is set.
    static SqlStatement accountKeys(const SqlDialect &dialect, const QString &table,
                                    const QString &rowKey, const QString &orderField = {},
                                    bool descending = false, const RowFilter &filter = {});
    // The next `count` keys (all of them for 0) in storage order after afterKey, for a key list
    // read in steps.
    static SqlStatement accountKeysAfter(const SqlDialect &dialect, const QString &table,
                                         const QString &rowKey, qint64 afterKey, int count,
                                         const RowFilter &filter = {});
    // The key first, then the fields.
    static SqlStatement accountRows(const QString &table, const QString &rowKey,
                                    const QList<qint64> &keys);
    // Written only while the row still holds what it held when read: each of the read fields
    // its read value, NULL matching NULL. Hits no row when someone else changed it meanwhile.
    static SqlStatement updateAccountRow(const SqlDialect &dialect, const QString &table,
                                         const QString &rowKey, const QStringList &fields,
                                         const QVariantList &values, qint64 key,
                                         const QStringList &readFields = {},
                                         const QVariantList &readValues = {});
    // Keys of the rows where one of the fields holds the text (ASCII letters in any case).
    static SqlStatement findAccountRows(const SqlDialect &dialect, const QString &table,
                                        const QString &rowKey, const QStringList &fields,
                                        const QString &text, const RowFilter &filter = {});
    // The first such key in storage order after `key` (after) or up to and with it (!after).
    static SqlStatement findNextAccount(const SqlDialect &dialect, const QString &table,
                                        const QString &rowKey, const QStringList &fields,
                                        const QString &text, qint64 key, bool after,
                                        const RowFilter &filter = {});

private:
    static SqlStatement copyRows(const SqlDialect &dialect, const QString &table,
                                 const QStringList &fields, const QString &numberField,
                                 qint64 newNumber, const QString &condition,
                                 const QVariantList &conditionValues);
};
