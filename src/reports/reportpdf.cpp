/*
 * Writes a report to a PDF file through a QSaveFile, so the file at the path is replaced only once
 * everything has been written. The page is A4 with 12 mm margins at 300 dpi, titled after the
 * report's heading. Any failure comes back as a message, and an empty string means success.
 */
#include "reports/reportpdf.h"

#include "reports/reportdocument.h"
#include "reports/reportpainter.h"

#include <QPdfWriter>
#include <QSaveFile>

QString ReportPdf::write(const ReportDocument &document, const QString &path)
{
    // Returning early without commit() leaves the file at the path untouched, because the save
    // file is then discarded.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    {
        // The writer lives in its own scope, so it is gone before the file is flushed and
        // committed and writes nothing after that.
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
        writer.setResolution(300);
        writer.setTitle(document.heading());
        writer.setCreator(QStringLiteral("Velmora"));
        if (!ReportPainter(document).print(&writer))
            return QStringLiteral("无法生成 PDF。");
    }
    // commit() misses a failed write of the buffer (a full disk): flush first and look.
    if (!file.flush() || file.error() != QFileDevice::NoError || !file.commit())
        return file.errorString();
    return {};
}
