/*
 * Scans a bank's INI-style cell file in one pass for keys of its cell section that name given
 * fields. The file is decoded with its detected encoding and split into lines; section headers
 * switch the scan on and off, and matching keys are collected in file order. hides then checks a
 * field against that list.
 */
#include "store/cellfile.h"

#include "store/blanktext.h"
#include "store/inifile.h"
#include "store/initextcodec.h"

#include <QFile>
#include <QHash>
#include <optional>
#include <utility>

namespace {
const QString CellSection = QStringLiteral("用户单元格");

// The section a line opens, or nothing when it opens none.
std::optional<QStringView> sectionOf(QStringView body)
{
    // The name needs a leading '[' and a ']' after it. Text after the last ']' is ignored, so "[ A
    // ] x" gives "A"; a line of just "[" opens no section.
    const qsizetype close = body.lastIndexOf(u']');
    if (!body.startsWith(u'[') || close <= 0)
        return std::nullopt;
    return body.mid(1, close - 1).trimmed();
}
} // namespace

QStringList CellFile::hiddenColumns(const QString &path, const QStringList &fieldNames)
{
    // Keys are case-folded; the value records that a spelling was already kept, so duplicates are
    // dropped.
    QHash<QString, bool> wanted; // folded field name -> a key named it already
    for (const QString &field : fieldNames) {
        const QString name = BlankText::trimmed(field);
        if (!name.isEmpty())
            wanted.insert(name.toCaseFolded(), false);
    }
    QFile file(path);
    // With no usable field names the file is never opened.
    if (wanted.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    QString text;
    {
        const QByteArray bytes = file.readAll();
        text = IniTextCodec::decode(bytes, IniTextCodec::detect(bytes));
    }
    // As the profile functions read it: the first section of the name, the first of keys alike.
    QStringList keys;
    bool inSection = false;
    const QStringView all(text);
    // Lines end at CR or LF; the empty piece between CR and LF has no '=' and is skipped.
    for (qsizetype start = 0, end = 0; start < all.size(); start = end + 1) {
        end = start;
        while (end < all.size() && all.at(end) != u'\r' && all.at(end) != u'\n')
            ++end;
        const QStringView body = all.mid(start, end - start).trimmed();
        if (const std::optional<QStringView> section = sectionOf(body)) {
            // The first header after the cell section ends the scan, so a later section of the
            // same name is never read.
            if (inSection)
                break;
            inSection = IniFile::sameName(section->toString(), CellSection);
            continue;
        }
        const qsizetype equals = body.indexOf(u'=');
        // equals <= 0 drops lines with no '=' or an empty key; lines starting with ';' are
        // comments.
        if (!inSection || equals <= 0 || body.startsWith(u';'))
            continue;
        const QStringView key = body.left(equals).trimmed();
        const auto found = wanted.find(key.toString().toCaseFolded());
        // Only the first spelling of each field is kept; "Bal=" and then "BAL=" give just "Bal".
        if (found != wanted.end() && !std::exchange(found.value(), true))
            keys << key.toString();
    }
    return keys;
}

bool CellFile::hides(const QStringList &keys, const QString &fieldName)
{
    return keys.contains(BlankText::trimmed(fieldName), Qt::CaseInsensitive);
}
