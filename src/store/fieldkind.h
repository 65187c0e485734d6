#pragma once

#include <QHash>
#include <QString>

class QSqlDatabase;

// What the windows care about in a column's declared type.
enum class FieldKind
{
    Currency,
    DateTime,
    Date,
    Time,
    Boolean,
    Other
};

class FieldKinds
{
public:
    static FieldKind fromDeclaredType(const QString &declaredType);
    // Column name -> kind, from the table's declared types. Throws AppError when the table
    // cannot be read.
    static QHash<QString, FieldKind> forTable(const QSqlDatabase &db, const QString &table);
};
