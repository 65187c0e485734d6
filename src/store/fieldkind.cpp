/*
 * Maps a column's declared type to the few kinds the windows treat apart, by a case-insensitive
 * lookup of the type name stripped of any size or precision.
 */
#include "store/fieldkind.h"

#include <QHash>

FieldKind FieldKinds::fromDeclaredType(const QString &declaredType)
{
    // "CURRENCY(19,4)" and "currency" both name the same kind.
    const QString base = declaredType.section(QLatin1Char('('), 0, 0).trimmed().toUpper();
    // Built once on the first call and shared by every later call.
    static const QHash<QString, FieldKind> kinds = {
        {QStringLiteral("CURRENCY"), FieldKind::Currency},
        {QStringLiteral("MONEY"), FieldKind::Currency},
        {QStringLiteral("DECIMAL"), FieldKind::Currency},
        {QStringLiteral("NUMERIC"), FieldKind::Currency},
        {QStringLiteral("DATETIME"), FieldKind::DateTime},
        {QStringLiteral("TIMESTAMP"), FieldKind::DateTime},
        // A server's names, as its catalogue writes them.
        {QStringLiteral("TIMESTAMP WITHOUT TIME ZONE"), FieldKind::DateTime},
        {QStringLiteral("TIMESTAMP WITH TIME ZONE"), FieldKind::DateTime},
        {QStringLiteral("TIME WITHOUT TIME ZONE"), FieldKind::Time},
        {QStringLiteral("TIME WITH TIME ZONE"), FieldKind::Time},
        {QStringLiteral("DATE"), FieldKind::Date},
        {QStringLiteral("TIME"), FieldKind::Time},
        {QStringLiteral("BOOLEAN"), FieldKind::Boolean},
        {QStringLiteral("BOOL"), FieldKind::Boolean},
        {QStringLiteral("YESNO"), FieldKind::Boolean},
        {QStringLiteral("BIT"), FieldKind::Boolean},
    };
    // Any name not listed, an empty declared type included, is Other.
    return kinds.value(base, FieldKind::Other);
}
