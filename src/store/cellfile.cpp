#include "store/cellfile.h"

#include "store/inifile.h"

namespace {
const QString cellSection = QStringLiteral("用户单元格");

bool isTrimmable(QChar c)
{
    return c.isSpace() || c.category() == QChar::Other_Control;
}
} // namespace

QStringList CellFile::hiddenColumns(const QString &path)
{
    return IniFile(path).keys(cellSection);
}

bool CellFile::hides(const QStringList &keys, const QString &fieldName)
{
    return keys.contains(trimmedName(fieldName), Qt::CaseInsensitive);
}

QString CellFile::trimmedName(const QString &fieldName)
{
    qsizetype begin = 0;
    qsizetype end = fieldName.size();
    while (begin < end && isTrimmable(fieldName.at(begin)))
        ++begin;
    while (end > begin && isTrimmable(fieldName.at(end - 1)))
        --end;
    return fieldName.mid(begin, end - begin);
}
