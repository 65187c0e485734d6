/*
 * Turns a driver's date-time, date, time and bool values into ISO text and 1/0. A null value of
 * one of those types becomes an invalid QVariant, and every other type passes through as given.
 */
#include "store/storedvalue.h"

#include <QDateTime>

QVariant StoredValue::fromDriver(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        if (value.isNull())
            return {};
        const QDateTime dateTime = value.toDateTime();
        // Fractional seconds only when there are, as the model writes them.
        return dateTime.toString(dateTime.time().msec() ? Qt::ISODateWithMs : Qt::ISODate);
    }
    case QMetaType::QDate:
        return value.isNull() ? QVariant() : QVariant(value.toDate().toString(Qt::ISODate));
    case QMetaType::QTime: {
        if (value.isNull())
            return {};
        const QTime time = value.toTime();
        // 09:30:00.250 gives "09:30:00.250", while 09:30:00 gives "09:30:00".
        return time.toString(time.msec() ? Qt::ISODateWithMs : Qt::ISODate);
    }
    case QMetaType::Bool:
        return value.isNull() ? QVariant() : QVariant(value.toBool() ? 1 : 0);
    default:
        return value;
    }
}
