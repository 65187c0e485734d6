/*
 * Exports a ReportTable as an .xlsx workbook using libxlsxwriter. write() reserves a temporary
 * file beside the target, and writeBook fills it: a title row first, then each row through
 * writeCell, while SheetColumnWidths collects widths that are set last. The finished file is then
 * renamed over the target. Every error comes back as a message.
 */
#include "reports/xlsxexport.h"

#include "reports/exportvalue.h"
#include "reports/filemode.h"
#include "reports/reporttable.h"
#include "reports/sheetcolumnwidths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <xlsxwriter.h>

namespace {
// The earliest day spreadsheets number correctly: before it they count a 29 February 1900.
const QDate FirstDate(1900, 3, 1);
// Cell text is cut to this many UTF-16 units.
constexpr int MaxTextLength = 32767;

struct Formats
{
    lxw_format *title;
    lxw_format *money;
    lxw_format *dateTime;
    lxw_format *date;
    lxw_format *time;
};

Formats addFormats(lxw_workbook *book)
{
    Formats formats{};
    formats.title = workbook_add_format(book);
    format_set_bold(formats.title);
    formats.money = workbook_add_format(book);
    format_set_num_format(formats.money, "#,##0.00");
    formats.dateTime = workbook_add_format(book);
    format_set_num_format(formats.dateTime, "yyyy-mm-dd hh:mm:ss");
    formats.date = workbook_add_format(book);
    format_set_num_format(formats.date, "yyyy-mm-dd");
    formats.time = workbook_add_format(book);
    format_set_num_format(formats.time, "hh:mm:ss");
    return formats;
}

lxw_error writeText(lxw_worksheet *sheet, int row, int column, QString text, lxw_format *format)
{
    if (text.size() > MaxTextLength) {
        text.truncate(MaxTextLength);
        // A high surrogate left at the cut would be half a pair, so it is dropped as well.
        if (text.back().isHighSurrogate())
            text.chop(1);
    }
    return worksheet_write_string(sheet, row, column, text.toUtf8().constData(), format);
}

// An invalid date leaves year, month and day at zero, which libxlsxwriter takes as a time of day
// only.
lxw_datetime toLxw(const QDate &date, const QTime &time)
{
    lxw_datetime value{};
    if (date.isValid()) {
        value.year = date.year();
        value.month = date.month();
        value.day = date.day();
    }
    value.hour = time.hour();
    value.min = time.minute();
    // Milliseconds become fractional seconds. Example: 12:30:05.250 gives sec 5.25.
    value.sec = time.second() + time.msec() / 1000.0;
    return value;
}

lxw_error writeDate(lxw_worksheet *sheet, int row, int column, FieldKind kind,
                    const QVariant &value, const Formats &formats)
{
    const QString stored = value.toString();
    if (kind == FieldKind::Time) {
        const QTime time = QTime::fromString(stored, Qt::ISODate);
        if (time.isValid()) {
            lxw_datetime moment = toLxw({}, time);
            return worksheet_write_datetime(sheet, row, column, &moment, formats.time);
        }
    } else {
        // The stored value is read as an ISO date-time first, then as an ISO date at midnight.
        QDateTime moment = QDateTime::fromString(stored, Qt::ISODate);
        if (!moment.isValid())
            moment = QDateTime(QDate::fromString(stored, Qt::ISODate), QTime(0, 0));
        if (moment.isValid() && moment.date() >= FirstDate) {
            lxw_datetime cell = toLxw(moment.date(), moment.time());
            return worksheet_write_datetime(sheet, row, column, &cell,
                                            kind == FieldKind::Date ? formats.date
                                                                    : formats.dateTime);
        }
    }
    // Unparsable values and dates before FirstDate are written as text, formatted as the grid
    // shows them.
    return writeText(sheet, row, column, ReportTable::format(kind, value), nullptr);
}

lxw_error writeCell(lxw_worksheet *sheet, int row, int column, FieldKind kind,
                    const QVariant &value, const Formats &formats)
{
    // A null value leaves the cell empty and is not an error.
    if (value.isNull())
        return LXW_NO_ERROR;
    double number = 0;
    switch (kind) {
    case FieldKind::DateTime:
    case FieldKind::Date:
    case FieldKind::Time:
        return writeDate(sheet, row, column, kind, value, formats);
    case FieldKind::Boolean:
        return worksheet_write_boolean(sheet, row, column, value.toBool(), nullptr);
    case FieldKind::Currency:
        // Money and other values become numbers only when ExportValue accepts them. Anything else
        // is written as text.
        if (ExportValue::toNumber(kind, value, &number))
            return worksheet_write_number(sheet, row, column, number, formats.money);
        break;
    case FieldKind::Other:
        if (ExportValue::toNumber(kind, value, &number))
            return worksheet_write_number(sheet, row, column, number, nullptr);
        break;
    }
    return writeText(sheet, row, column, ExportValue::text(value), nullptr);
}

QString writeBook(const ReportTable &table, const QString &path)
{
    lxw_workbook_options options{};
    // In constant-memory mode rows must be written in ascending order, which is why the loop below
    // goes row by row.
    options.constant_memory = LXW_TRUE; // rows go out as they are written: 100,000 fit
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!book)
        return QStringLiteral("无法创建文件。");
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    const Formats formats = addFormats(book);
    // The title row stays fixed while the sheet scrolls.
    worksheet_freeze_panes(sheet, 1, 0);

    lxw_error error = LXW_NO_ERROR;
    SheetColumnWidths widths;
    for (int column = 0; column < table.columnCount() && !error; ++column) {
        error = writeText(sheet, 0, column, table.column(column).title, formats.title);
        widths.addTitle(column, table.column(column).title);
    }
    const int rows = table.rowCount();
    // There are more data rows than fit below the title. Example: 1048576 rows need 1048577 sheet
    // rows. The header is already written and the book is still closed.
    if (rows >= XlsxExport::MaxRows)
        error = LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE;
    // Each value is measured while it is written, so the table is read only once.
    for (int row = 0; row < rows && !error; ++row) {
        for (int column = 0; column < table.columnCount() && !error; ++column) {
            const FieldKind kind = table.column(column).kind;
            const QVariant value = table.value(row, column);
            error = writeCell(sheet, row + 1, column, kind, value, formats);
            widths.addValue(column, kind, value);
        }
    }
    // The columns go into the sheet when the book closes, so the widths can wait for the rows.
    for (int column = 0; column < table.columnCount() && !error; ++column)
        error = worksheet_set_column(sheet, column, column, widths.width(column), nullptr);
    // The book is always closed, even after an error, so libxlsxwriter frees it. The row-limit
    // message comes first, then a write error, then a close error.
    const lxw_error closed = workbook_close(book);
    if (error == LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE)
        return QStringLiteral("行数超过表格文件能容纳的 %1 行。").arg(XlsxExport::MaxRows - 1);
    if (error)
        return QString::fromUtf8(lxw_strerror(error));
    if (closed)
        return QString::fromUtf8(lxw_strerror(closed));
    return {};
}
} // namespace

QString XlsxExport::write(const ReportTable &table, const QString &path)
{
    // Written beside the target under another name, then put in its place.
    QTemporaryFile partial(QFileInfo(path).absolutePath() + QStringLiteral("/.velmora-XXXXXX"));
    if (!partial.open())
        return partial.errorString();
    // It is opened only to reserve a unique name and then closed, so that libxlsxwriter can write
    // to that name.
    partial.close();
    const QString error = writeBook(table, partial.fileName());
    // On failure the temporary file is removed automatically and the target is left untouched.
    if (!error.isEmpty())
        return error;
    FileMode::followUmask(partial.fileName());
    // The existing target is removed first, because QFile::rename does not overwrite.
    QFile::remove(path);
    if (!partial.rename(path))
        return partial.errorString();
    // After the rename the temporary object refers to the target, so auto-removal must be turned
    // off or the new file would be deleted.
    partial.setAutoRemove(false);
    return {};
}
