// Jet statement translation from any text: it never crashes, and a statement without Jet
// forms or literals comes back as it was.

#include "store/jetsql.h"
#include "fuzzcommon.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString statement = QString::fromUtf8(fuzzBytes(data, size));
    const QString translated = JetSql::translate(statement);
    const bool plain = !statement.contains(QLatin1Char('"')) &&
                       !statement.contains(QLatin1Char('\'')) &&
                       !statement.contains(QLatin1Char('&')) &&
                       !statement.contains(QStringLiteral("TOP"), Qt::CaseInsensitive);
    if (plain)
        FUZZ_CHECK(translated == statement);
    return 0;
}
