/*
 * Balance columns are told by a trailing 余额; a closing label gets the 期末 prefix only when it lacks
 * it.
 */
#include "store/balancecolumn.h"

bool BalanceColumn::is(const QString &field)
{
    return field.trimmed().endsWith(QStringLiteral("余额"));
}

QString BalanceColumn::closingLabel(const QString &field)
{
    const QString name = field.trimmed();
    return name.startsWith(QStringLiteral("期末")) ? name : QStringLiteral("期末") + name;
}
