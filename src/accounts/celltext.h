#pragma once

#include "store/fieldkind.h"

#include <QString>
#include <QVariant>

// How the account grid shows a stored value, and what a copy of its cells carries.
class CellText
{
public:
    static QString format(FieldKind kind, const QVariant &value);
    // "###,###,###0.00": grouped, two decimals, with the locale's separators.
    static QString currency(double value);
    static bool isNumber(const QVariant &value);
};
