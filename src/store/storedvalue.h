#pragma once

#include <QVariant>

// A value as the driver reads it, in the form the models keep on every engine: date-times,
// dates and times as ISO text and yes/no as 1/0, as SQLite holds them. A server's driver gives
// QDateTime, QDate, QTime and bool instead; money it gives as exact text, which stays.
class StoredValue
{
public:
    static QVariant fromDriver(const QVariant &value);
};
