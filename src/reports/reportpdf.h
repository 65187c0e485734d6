#pragma once

#include <QString>

class ReportDocument;

// A report saved as a PDF file on A4, turned as its columns need; its text stays searchable.
class ReportPdf
{
public:
    // Empty when written, else why not; the file is replaced only when complete.
    static QString write(const ReportDocument &document, const QString &path);
};
