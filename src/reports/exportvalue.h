#pragma once

#include "store/fieldkind.h"

#include <QString>
#include <QVariant>

// How a stored value leaves the program in a file another program reads.
class ExportValue
{
public:
    // A number as stored: numbers the driver gives, and numeric text in money columns.
    static bool toNumber(FieldKind kind, const QVariant &value, double *number);
    // Digits with "." as the decimal point, never an exponent, as short as stays exact.
    static QString plainNumber(double number);
    // The value as text, written as stored; numbers as plainNumber().
    static QString text(const QVariant &value);
    // Text a spreadsheet would take for a formula (or, after a tab or return, for a new cell).
    static bool looksLikeFormula(const QString &text);
};
