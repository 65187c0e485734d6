#pragma once

#include <QString>

class ReportTable;

// A table as a spreadsheet: the titles in a frozen first row, money as numbers in the
// "#,##0.00" format, dates and date-times as dates (those before 1900-03-01, which spreadsheets
// cannot hold, as text), yes/no as Booleans, every text value as a text cell (so account numbers
// keep their leading zeros and nothing runs as a formula).
class XlsxExport
{
public:
    // Most rows a sheet holds, the title row included.
    static constexpr int MaxRows = 1048576;
    // Empty when written, else why not; the file is replaced only when complete.
    static QString write(const ReportTable &table, const QString &path);
};
