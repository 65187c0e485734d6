#pragma once

#include <QString>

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
};
