/*
 * Gathers per-column spreadsheet widths from titles and values as they are written. Each column
 * keeps the widest count seen so far. width() later adds the margin and bounds the result.
 */
#include "reports/sheetcolumnwidths.h"

#include "reports/exportvalue.h"
#include "reports/reporttable.h"

#include <QStringList>

void SheetColumnWidths::addTitle(int column, const QString &title)
{
    grow(column, characters(title));
}

void SheetColumnWidths::addValue(int column, FieldKind kind, const QVariant &value)
{
    // A null value leaves its column's width unchanged.
    if (value.isNull())
        return;
    switch (kind) {
    // The three date and time kinds and Boolean get fixed widths, whatever the value holds.
    case FieldKind::DateTime:
        grow(column, 19); // yyyy-mm-dd hh:mm:ss
        return;
    case FieldKind::Date:
        grow(column, 10);
        return;
    case FieldKind::Time:
        grow(column, 8);
        return;
    case FieldKind::Boolean:
        grow(column, 5); // FALSE
        return;
    case FieldKind::Currency:
        // Money is measured as the grid shows it, with group separators and two decimals.
        grow(column, characters(ReportTable::format(kind, value)));
        return;
    case FieldKind::Other:
        grow(column, characters(ExportValue::text(value)));
        return;
    }
}

double SheetColumnWidths::width(int column) const
{
    // Two characters of margin, as a spreadsheet's own "fit" leaves.
    return qBound(Least, m_characters.value(column) + 2, Cap);
}

int SheetColumnWidths::characters(const QString &text)
{
    int widest = 0;
    // Each line is measured on its own and the longest one counts.
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        int count = 0;
        for (const QChar c : line) {
            // A surrogate pair is counted once: its high half counts two and its low half is
            // skipped.
            if (c.isLowSurrogate())
                continue;
            // East Asian wide characters fill two of a spreadsheet's character widths.
            const char16_t u = c.unicode();
            count +=
                (u >= 0x1100 && (u <= 0x115F || (u >= 0x2E80 && u <= 0xA4CF) ||
                                 (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) ||
                                 (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
                                 (u >= 0xFFE0 && u <= 0xFFE6) || c.isHighSurrogate()))
                    ? 2
                    : 1;
        }
        // Example: "ab" followed by a line of three characters in the ranges above gives max(2, 6)
        // = 6.
        widest = qMax(widest, count);
    }
    return widest;
}

void SheetColumnWidths::grow(int column, int characters)
{
    // New columns start at 0, so columns may be grown in any order.
    if (column >= m_characters.size())
        m_characters.resize(column + 1);
    m_characters[column] = qMax(m_characters.at(column), characters);
}
