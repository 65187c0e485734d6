#pragma once

class QPrinter;
class QWidget;
class ReportDocument;

// The print preview of a report. Pages are drawn one by one under a progress window that lets
// the user give up; from the preview the user prints or saves a PDF.
class ReportPreview
{
public:
    static void exec(const ReportDocument &document, QWidget *parent);
    // Sets up a printer for the report: A4, turned as the columns need, named after the heading.
    static void setupPrinter(QPrinter *printer, const ReportDocument &document);
};
