#include "store/cellfile.h"

#include "store/blanktext.h"
#include "store/inifile.h"

namespace {
const QString cellSection = QStringLiteral("用户单元格");
} // namespace

QStringList CellFile::hiddenColumns(const QString &path)
{
    return IniFile(path).keys(cellSection);
}

bool CellFile::hides(const QStringList &keys, const QString &fieldName)
{
    return keys.contains(BlankText::trimmed(fieldName), Qt::CaseInsensitive);
}
