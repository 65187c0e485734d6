// The bank-code check on any text (read as UTF-8 and, raw, as UTF-16 with lone surrogates): a
// code it lets through must name a table and files inside the Config folder and nowhere else.

#include "fuzzcommon.h"
#include "store/bankcode.h"
#include "store/paths.h"
#include "store/tablenames.h"

#include <QDir>
#include <QFileInfo>

namespace {

void checkCode(const QString &code)
{
    const QString problem = BankCode::problem(code);
    bool thrown = false;
    try {
        BankCode::check(code);
    } catch (const AppError &error) {
        thrown = true;
        FUZZ_CHECK(error.text() == problem);
    }
    FUZZ_CHECK(thrown == !problem.isEmpty());
    if (thrown)
        return;

    FUZZ_CHECK(!code.trimmed().isEmpty());
    for (const char *bad : {"/", "\\", "..", "'", "\"", "`", "\n", "\r"})
        FUZZ_CHECK(!code.contains(QLatin1String(bad)));
    for (QChar c : code)
        FUZZ_CHECK(c.unicode() >= 0x20 && c.unicode() != 0x7f);

    const QString config = QDir::cleanPath(Paths::configDir());
    for (const QString &path : {Paths::cellFile(code), Paths::layoutFile(code)}) {
        FUZZ_CHECK(QFileInfo(path).absolutePath() == config);
        FUZZ_CHECK(QFileInfo(path).fileName().startsWith(code));
    }
    const QString table = TableNames::accountTable(code);
    FUZZ_CHECK(table.endsWith(code));
    TableNames::statementLineTable(code);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzScratchDir();
    FUZZ_CHECK(QDir(fuzzScratchDir().path()).mkpath(QStringLiteral("Config")));
    Paths::setBaseDir(fuzzScratchDir().path());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    checkCode(QString::fromUtf8(bytes));
    checkCode(QString(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2));
    return 0;
}
