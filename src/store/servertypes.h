#pragma once

#include <QString>
#include <QVariant>

// From the declared types and stored values of the SQLite files to the server's column types
// and values: money as numeric(19,4) from its exact decimal text, date-times as timestamp,
// yes/no as boolean, whole numbers as bigint, pictures as bytea, the rest as text.
class ServerTypes
{
public:
    enum class Type
    {
        Numeric,
        Timestamp,
        Date,
        Time,
        Boolean,
        BigInt,
        Double,
        Bytes,
        Text
    };

    static Type of(const QString &declaredType);
    static QString name(Type type); // as written in CREATE TABLE

    // The value as the server column takes it; blank text in a column that is not text is null.
    // False when the value cannot be one of that type (a date that is not a date, say).
    static bool convert(Type type, const QVariant &stored, QVariant *value);
    // A column default as the server writes it; empty when it has no form there.
    static QString defaultValue(Type type, const QString &sqliteDefault);
};
