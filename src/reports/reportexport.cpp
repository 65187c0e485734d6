/*
 * Lets the user choose an export file and writes the table in the format its suffix names. askPath
 * opens a save dialog in SaveFolder's starting folder, with the name defaultName builds, keeps the
 * default suffix in step with the chosen filter, and passes the picked path to
 * SaveFolder::remember. write sends ".xlsx" to XlsxExport and every other suffix to CsvExport.
 */
#include "reports/reportexport.h"

#include "reports/csvexport.h"
#include "reports/reporttable.h"
#include "reports/savefolder.h"
#include "reports/xlsxexport.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {
const QString XlsxFilter = QStringLiteral("Excel 工作簿 (*.xlsx)");
const QString CsvFilter = QStringLiteral("CSV 文件 (*.csv)");
} // namespace

QString ReportExport::askPath(const QString &bankName, const QDate &date, QWidget *parent)
{
    const QString folder = SaveFolder::start();
    QFileDialog dialog(parent, QStringLiteral("导出"),
                       QDir(folder).filePath(defaultName(bankName, date)));
    dialog.setObjectName(QStringLiteral("ExportDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({XlsxFilter, CsvFilter});
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    // When the user switches filter the default suffix follows it, so a name typed without a
    // suffix under the CSV filter gets ".csv".
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString &f) {
        dialog.setDefaultSuffix(f == CsvFilter ? QStringLiteral("csv") : QStringLiteral("xlsx"));
    });
    // Cancelling, or accepting with no selection, returns an empty string, which callers take to
    // mean no export.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    SaveFolder::remember(dialog.selectedFiles().constFirst());
    return dialog.selectedFiles().constFirst();
}

QString ReportExport::write(const ReportTable &table, const QString &path)
{
    // The comparison ignores case, so "report.XLSX" still goes to XLSX. Any other suffix,
    // including none, is written as CSV.
    if (QFileInfo(path).suffix().compare(QStringLiteral("xlsx"), Qt::CaseInsensitive) == 0)
        return XlsxExport::write(table, path);
    return CsvExport::write(table, path);
}

QString ReportExport::defaultName(const QString &bankName, const QDate &date)
{
    QString name = bankName.trimmed();
    for (QChar &c : name) {
        // Control characters below a space and the characters reserved in Windows file names each
        // become '_', so "A/B" turns into "A_B".
        if (c < QLatin1Char(' ') || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    }
    // An empty result, or one starting with '.', would give a nameless or hidden file on Unix, so
    // a fixed prefix goes in front.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name.prepend(QStringLiteral("导出"));
    return name + QLatin1Char('_') + date.toString(QStringLiteral("yyyyMMdd")) +
           QStringLiteral(".xlsx");
}
