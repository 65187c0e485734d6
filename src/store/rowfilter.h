#pragma once

#include <QString>
#include <QVariant>

// The rows of a table whose field holds one value, such as the statement lines of one account.
// A filter without a field takes every row; a null value takes none.
struct RowFilter
{
    QString field;
    QVariant value;

    bool isSet() const { return !field.isEmpty(); }
};
