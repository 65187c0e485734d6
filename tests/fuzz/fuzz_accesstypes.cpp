// From any column type and raw value to what the program stores: never a crash; date-times
// are null or the program's ISO text of a real moment.

#include "access/accesstypes.h"
#include "fuzzcommon.h"

#include <QDateTime>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 10)
        return 0;
    AccessColumn column;
    column.type = data[0];
    column.flags = data[1];
    double number = 0;
    std::memcpy(&number, data + 2, sizeof number);
    qint64 whole = 0;
    std::memcpy(&whole, data + 2, sizeof whole);
    const QByteArray bytes = fuzzBytes(data + 10, size - 10);
    const QVariantList raws = {QVariant(number), QVariant(whole),
                               QVariant(bytes),  QVariant(QString::fromUtf8(bytes)),
                               QVariant(true),   QVariant()};
    for (const QVariant &raw : raws)
        AccessTypes::storedValue(column, raw);
    const QVariant moment = AccessTypes::dateTimeText(number);
    if (!moment.isNull())
        FUZZ_CHECK(QDateTime::fromString(moment.toString(), Qt::ISODate).isValid());
    AccessTypes::declaredType(column, data[1] & 1);
    return 0;
}
