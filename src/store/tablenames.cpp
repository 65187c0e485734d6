/*
 * Builds double-quoted SQL identifiers and the per-bank account and statement-line table names,
 * and reads the bank code back out of such a name.
 */
#include "store/tablenames.h"

#include "store/bankcode.h"

QString TableNames::quote(const QString &identifier)
{
    QString escaped = identifier;
    // Each embedded quote is doubled before wrapping, so a"b becomes "a""b".
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString TableNames::quotedList(const QStringList &identifiers)
{
    QStringList quoted;
    quoted.reserve(identifiers.size());
    for (const QString &name : identifiers)
        quoted << quote(name);
    return quoted.join(QLatin1Char(','));
}

QString TableNames::accountTable(const QString &bankCode)
{
    BankCode::check(bankCode);
    return QStringLiteral("帐户_") + bankCode;
}

QString TableNames::statementLineTable(const QString &bankCode)
{
    BankCode::check(bankCode);
    return QStringLiteral("帐户明细_") + bankCode;
}

QString TableNames::bankOfTable(const QString &table)
{
    // 帐户明细_X and 帐户_X both give X; a name with neither prefix falls through to an empty result.
    for (const QString &prefix : {QStringLiteral("帐户明细_"), QStringLiteral("帐户_")}) {
        if (table.startsWith(prefix))
            return table.mid(prefix.size());
    }
    return {};
}
