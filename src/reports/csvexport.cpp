/*
 * Writes a ReportTable as CSV, either to a path or to an open device. The path form writes through
 * QSaveFile, so the target changes only on commit, and returns an empty string or the error text.
 * The device form writes the title line, then one line per row, passing text through field() for
 * quoting and the formula guard while numbers go out bare.
 */
#include "reports/csvexport.h"

#include "reports/exportvalue.h"
#include "reports/reporttable.h"

#include <QSaveFile>

QString CsvExport::write(const ReportTable &table, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    write(table, &file);
    // commit() misses a failed write of the buffer (a full disk): flush first and look.
    if (!file.flush() || file.error() != QFileDevice::NoError || !file.commit())
        return file.errorString();
    return {};
}

void CsvExport::write(const ReportTable &table, QIODevice *device)
{
    const QByteArray lineEnd("\r\n");
    // The byte-order mark opens the title line, so it is written once, ahead of everything else.
    QByteArray line("\xEF\xBB\xBF");
    for (int column = 0; column < table.columnCount(); ++column) {
        if (column > 0)
            line += ',';
        line += field(table.column(column).title).toUtf8();
    }
    device->write(line + lineEnd);
    const int rows = table.rowCount();
    for (int row = 0; row < rows; ++row) {
        line.clear();
        for (int column = 0; column < table.columnCount(); ++column) {
            if (column > 0)
                line += ',';
            const QVariant value = table.value(row, column);
            double number = 0;
            // Numbers skip field(), so a negative amount such as -12.5 stays a number instead of
            // gaining the apostrophe a leading minus would get.
            line += ExportValue::toNumber(table.column(column).kind, value, &number)
                        ? ExportValue::text(value).toUtf8()
                        : field(ExportValue::text(value)).toUtf8();
        }
        device->write(line + lineEnd);
    }
}

QString CsvExport::field(QString text)
{
    if (ExportValue::looksLikeFormula(text))
        text.prepend(QLatin1Char('\''));
    // A field needing both keeps the apostrophe inside the quotes: =a,b is written as "'=a,b".
    if (text.contains(QLatin1Char('"')) || text.contains(QLatin1Char(',')) ||
        text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'))) {
        text.replace(QLatin1String("\""), QLatin1String("\"\""));
        return QLatin1Char('"') + text + QLatin1Char('"');
    }
    return text;
}
