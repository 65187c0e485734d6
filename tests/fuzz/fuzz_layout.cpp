// Restoring column order and widths from any layout file, then saving that layout and restoring
// it again: the second restore must give the same order and widths.

#include "fuzzcommon.h"
#include "store/gridlayoutfile.h"
#include "store/inifile.h"

#include <QFile>
#include <algorithm>

namespace {

const QString section = QStringLiteral("TDBGridEh");
const QString keyPrefix = QStringLiteral("DBGridEh1.");

bool isPermutation(QList<int> order, qsizetype size)
{
    if (order.size() != size)
        return false;
    std::sort(order.begin(), order.end());
    for (qsizetype i = 0; i < size; ++i) {
        if (order.at(i) != i)
            return false;
    }
    return true;
}

bool sameAscii(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// The table's columns: a few fixed ones plus every field the file names. Column names of one
// table never differ in letter case alone.
QStringList fieldsFor(const IniFile &ini)
{
    QStringList candidates{"indexID", "ID", "帐号", "户名", "开户 银行", "备注", "Remark"};
    for (const QString &key : ini.keys(section)) {
        if (key.startsWith(keyPrefix, Qt::CaseInsensitive))
            candidates.append(key.mid(keyPrefix.size()));
    }
    QStringList fields;
    for (const QString &candidate : candidates) {
        if (fields.size() < 128 &&
            std::none_of(fields.begin(), fields.end(),
                         [&](const QString &f) { return sameAscii(f, candidate); }))
            fields.append(candidate);
    }
    return fields;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzScratchDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzzScratchDir().filePath(QStringLiteral("BASICInfo.ini"));
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size));
    }
    const QStringList fields = fieldsFor(IniFile(path));
    QList<int> widths;
    for (qsizetype i = 0; i < fields.size(); ++i)
        widths.append(int(40 + 7 * i));

    const GridLayoutFile::Restored restored = GridLayoutFile::restore(path, fields, widths);
    FUZZ_CHECK(isPermutation(restored.order, fields.size()));
    // The splitter's sizes: all of them usable or none.
    for (int size : GridLayoutFile::sizes(path, QStringLiteral("StatementSplitter")))
        FUZZ_CHECK(size >= 0);
    FUZZ_CHECK(restored.widths.size() == fields.size());
    for (int width : restored.widths)
        FUZZ_CHECK(width >= 0);

    // Save what was restored and read it back.
    QList<GridColumnLayout> columns;
    bool allWritable = true;
    for (int index : restored.order) {
        GridColumnLayout column;
        column.field = fields.at(index);
        column.width = restored.widths.at(index);
        columns.append(column);
        allWritable = allWritable && IniFile::isWritableKey(keyPrefix + column.field);
    }
    const QString again = fuzzScratchDir().filePath(QStringLiteral("again.ini"));
    QFile::remove(again);
    GridLayoutFile::save(again, columns, 18, 1);
    const GridLayoutFile::Restored reread = GridLayoutFile::restore(again, fields, widths);
    FUZZ_CHECK(isPermutation(reread.order, fields.size()));
    if (allWritable) {
        FUZZ_CHECK(reread.order == restored.order);
        FUZZ_CHECK(reread.widths == restored.widths);
    }
    return 0;
}
