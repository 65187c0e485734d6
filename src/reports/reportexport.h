#pragma once

#include <QDate>
#include <QString>

class QWidget;
class ReportTable;

// Export of a table to a file the user picks: XLSX or CSV, told by the file's suffix.
class ReportExport
{
public:
    // Asks for the file, named after the bank and the date at first. Nothing when cancelled.
    static QString askPath(const QString &bankName, const QDate &date, QWidget *parent);
    // Empty when written, else why not.
    static QString write(const ReportTable &table, const QString &path);
    // "<bank>_<yyyyMMdd>.xlsx", without characters a file name cannot hold.
    static QString defaultName(const QString &bankName, const QDate &date);
};
