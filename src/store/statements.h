#pragma once

#include "store/sqlstatement.h"

#include <QStringList>

// Every statement the program issues, one function each. Values are bound, never pasted;
// per-bank table names are quoted. Throws AppError for a bank code that would change a name.
class Statements
{
public:
    static SqlStatement selectLastBank();
    static SqlStatement selectMenu(int category);
    static SqlStatement lookupMenuEntry(int category, const QString &entryName);
    static SqlStatement updateLastBank(const QString &bankName, const QString &bankCode);
    static SqlStatement insertLastBank(const QString &bankName, const QString &bankCode);

    static QString accountList(const QString &bankCode);
    static SqlStatement insertAccount(const QString &bankCode);
    static SqlStatement setAccountNumber(const QString &bankCode, qint64 rowKey, qint64 number);
    static SqlStatement insertMoneyConfig(const QString &bankCode, qint64 number);
    static SqlStatement maxAccountNumber(const QString &bankCode);
    // fields: the columns copied, in table order; numberField: the one among them that takes
    // newNumber instead of its own value (empty when the table numbers the copy itself).
    static SqlStatement copyAccount(const QString &bankCode, const QStringList &fields,
                                    const QString &numberField, qint64 newNumber, qint64 oldNumber);
    static SqlStatement firstStatementLine(const QString &bankCode, qint64 oldNumber);
    static SqlStatement copyStatementLines(const QString &bankCode, const QStringList &fields,
                                           qint64 newNumber, qint64 oldNumber);
    static SqlStatement firstMoneyConfig(qint64 oldNumber);
    static SqlStatement copyMoneyConfig(const QString &bankCode, const QStringList &fields,
                                        qint64 newNumber, qint64 oldNumber);
    static SqlStatement deleteAccount(const QString &bankCode, qint64 rowKey);
    static SqlStatement deleteMoneyConfig(const QString &bankCode, qint64 number);
    static SqlStatement deleteStatementLines(const QString &bankCode, qint64 number);

private:
    static SqlStatement copyRows(const QString &table, const QStringList &fields,
                                 const QString &numberField, qint64 newNumber,
                                 const QString &condition, const QVariantList &conditionValues);
};
