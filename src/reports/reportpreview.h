#pragma once

#include <QString>
#include <functional>

class QPrinter;
class QWidget;
class ReportDocument;

// The print preview of a report. Pages are drawn one by one under a progress window that lets
// the user give up; from the preview the user prints or saves a PDF.
class ReportPreview
{
public:
    // Told where a PDF went once it is saved (the windows say so).
    using Saved = std::function<void(QWidget *owner, const QString &path)>;
    static void exec(const ReportDocument &document, QWidget *parent, const Saved &saved = {});
    // Sets up a printer for the report: A4, turned as the columns need, named after the heading.
    static void setupPrinter(QPrinter *printer, const ReportDocument &document);
};
