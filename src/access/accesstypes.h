#pragma once

#include "access/accesstable.h"

#include <QString>
#include <QVariant>

// From Access column types and values to the program's declared types and stored values.
class AccessTypes
{
public:
    // The declared type in the program's schema; AutoNumber gives the whole key clause.
    static QString declaredType(const AccessColumn &column, bool primaryKey);
    static bool isAutoNumber(const AccessColumn &column);
    // A value as the reader sent it, as the program stores it: ISO date-times, money as a
    // number, Yes/No as 0/1, GUIDs in braces, pictures without their OLE wrapping.
    static QVariant storedValue(const AccessColumn &column, const QVariant &raw);

    // Days since 1899-12-30 (time as the fraction, also before that day) to the program's
    // ISO text; null for a value no date can have.
    static QVariant dateTimeText(double days);
    static QString guidText(const QByteArray &bytes);
};
