#pragma once

#include <QString>
#include <QVariantList>

// A statement text with its values, bound in order to the text's '?' marks.
struct SqlStatement
{
    QString text;
    QVariantList values;

    bool operator==(const SqlStatement &other) const = default;
};
