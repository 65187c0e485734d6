#include "store/fieldkind.h"

#include "store/apperror.h"
#include "store/storefault.h"
#include "store/tablenames.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

FieldKind FieldKinds::fromDeclaredType(const QString &declaredType)
{
    // "CURRENCY(19,4)" and "currency" both name the same kind.
    const QString base = declaredType.section(QLatin1Char('('), 0, 0).trimmed().toUpper();
    static const QHash<QString, FieldKind> kinds = {
        {QStringLiteral("CURRENCY"), FieldKind::Currency},
        {QStringLiteral("MONEY"), FieldKind::Currency},
        {QStringLiteral("DECIMAL"), FieldKind::Currency},
        {QStringLiteral("NUMERIC"), FieldKind::Currency},
        {QStringLiteral("DATETIME"), FieldKind::DateTime},
        {QStringLiteral("TIMESTAMP"), FieldKind::DateTime},
        {QStringLiteral("DATE"), FieldKind::Date},
        {QStringLiteral("TIME"), FieldKind::Time},
        {QStringLiteral("BOOLEAN"), FieldKind::Boolean},
        {QStringLiteral("BOOL"), FieldKind::Boolean},
        {QStringLiteral("YESNO"), FieldKind::Boolean},
        {QStringLiteral("BIT"), FieldKind::Boolean},
    };
    return kinds.value(base, FieldKind::Other);
}

QHash<QString, FieldKind> FieldKinds::forTable(const QSqlDatabase &db, const QString &table)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA table_info(") + TableNames::quote(table) +
                    QLatin1Char(')')))
        throw StoreFault::fromSql(query.lastError());
    QHash<QString, FieldKind> kinds;
    while (query.next())
        kinds.insert(query.value(1).toString(), fromDeclaredType(query.value(2).toString()));
    return kinds;
}
