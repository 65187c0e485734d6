#pragma once

#include <QString>

class QIODevice;
class ReportTable;

// A table as comma-separated values: UTF-8 with a byte-order mark, lines ending in CR LF,
// fields quoted as RFC 4180 has it, the titles first, then the values as stored (numbers with
// "." decimals). Text that a spreadsheet would run as a formula gets a leading apostrophe.
class CsvExport
{
public:
    // Empty when written, else why not; the file is replaced only when complete.
    static QString write(const ReportTable &table, const QString &path);
    static void write(const ReportTable &table, QIODevice *device);
    static QString field(QString text);
};
