// Reading parts of any connection string, and reading back the file and password of one built
// from pieces of the input (folder, relative name, password, cut at NUL bytes).

#include "fuzzcommon.h"
#include "store/connectionstring.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString whole = QString::fromUtf8(fuzzBytes(data, size));
    for (const char *name : {"Provider", "Data Source", "data source", "Persist Security Info",
                             "Jet OLEDB:Database Password", "", " "}) {
        const QString value = ConnectionString::part(whole, QLatin1String(name));
        FUZZ_CHECK(whole.contains(value));
    }
    const QString password = ConnectionString::password(whole);
    FUZZ_CHECK(whole.endsWith(password)); // the password runs to the end
    ConnectionString::dataSource(whole);

    const QList<QByteArray> pieces = fuzzPieces(data, size, 3);
    const QString dir = QString::fromUtf8(pieces.at(0));
    const QString file = QString::fromUtf8(pieces.at(1));
    const QString secret = QString::fromUtf8(pieces.at(2));
    const QString built = ConnectionString::build(dir, file, secret);
    // A ';' in the folder or file name ends its part early (and what follows may pass for the
    // password): such a name cannot be written unquoted.
    if (!(dir + file).contains(u';')) {
        FUZZ_CHECK(ConnectionString::dataSource(built) == dir + file);
        FUZZ_CHECK(ConnectionString::password(built) == secret);
    }
    return 0;
}
