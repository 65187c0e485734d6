// The plain one-table select check on any statement. A statement it recognises names its table,
// and putting a column in front of a column list must keep it recognised, with the same table.

#include "fuzzcommon.h"
#include "store/singletableselect.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString statement = QString::fromUtf8(fuzzBytes(data, size));
    const std::optional<SingleTableSelect> select = SingleTableSelect::parse(statement);
    if (!select)
        return 0;
    FUZZ_CHECK(!select->table().isEmpty());
    const QString widened = select->withLeadingColumn(QStringLiteral("rowid"));
    FUZZ_CHECK(widened.startsWith(QLatin1String("SELECT rowid,")));
    const std::optional<SingleTableSelect> again = SingleTableSelect::parse(widened);
    // "SELECT rowid,*" is no column list of bare names; every other recognised list stays one.
    if (!statement.contains(u'*'))
        FUZZ_CHECK(again && again->table() == select->table());
    return 0;
}
