#pragma once

#include "store/fieldkind.h"

#include <QString>
#include <QVariant>

// How the program shows a stored value as text: in the account grid, in a copy of its cells and
// in reports alike.
class ValueText
{
public:
    static QString format(FieldKind kind, const QVariant &value);
    // "###,###,###0.00": grouped, two decimals, with the locale's separators.
    static QString currency(double value);
    static QString currency(const QString &decimal); // exact decimal text, see DecimalText
};
