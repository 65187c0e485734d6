#pragma once

#include <QString>
#include <QStringList>

// A bank's cell file: the keys of its section "用户单元格" name the account columns to hide.
// The program only reads it; the values of the keys mean nothing.
class CellFile
{
public:
    // The keys, as the file spells them, that name one of these fields; empty for a missing
    // file or section. A file of millions of keys is read through once, keeping none of them
    // but these.
    static QStringList hiddenColumns(const QString &path, const QStringList &fieldNames);

    // Field names may carry stray blanks or control characters from the database; keys may
    // differ in letter case.
    static bool hides(const QStringList &keys, const QString &fieldName);
};
