#pragma once

#include "store/fieldkind.h"

#include <QList>
#include <QString>
#include <QVariant>

// Column widths of a spreadsheet, in the characters a spreadsheet counts (a Chinese character
// is two): as wide as the title and the widest value as it shows there, within a cap.
class SheetColumnWidths
{
public:
    static constexpr int Least = 8;
    static constexpr int Cap = 60;

    void addTitle(int column, const QString &title);
    void addValue(int column, FieldKind kind, const QVariant &value);
    double width(int column) const;

    // Characters a spreadsheet counts for the text's longest line.
    static int characters(const QString &text);

private:
    void grow(int column, int characters);

    QList<int> m_characters;
};
