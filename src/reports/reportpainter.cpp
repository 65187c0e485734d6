/*
 * Draws a ReportDocument through QPainter onto a paged device. print first sets the page
 * orientation from ReportLayout::orientation and then calls paint. paint builds one ReportLayout
 * for the device, draws the pages in order with newPage between them, and reports each finished
 * page to the progress callback. paintPage places the heading, the fields on the first page, the
 * shaded title row, that page's rows, the totals and the footer; each paintRow returns the y at
 * which the next row starts. Every position and font comes from the layout, so the layout must be
 * built for the device that is painted on.
 */
#include "reports/reportpainter.h"

#include "reports/reportdocument.h"
#include "reports/reportlayout.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

ReportPainter::ReportPainter(const ReportDocument &document) : m_document(document) {}

bool ReportPainter::print(QPagedPaintDevice *device, const Progress &progress)
{
    // The orientation has to be set before paint builds its layout, because the layout takes the
    // page size from the device.
    device->setPageOrientation(ReportLayout::orientation(m_document, device->pageLayout()));
    return paint(device, progress);
}

bool ReportPainter::paint(QPagedPaintDevice *device, const Progress &progress)
{
    QPainter painter;
    // A device that cannot be painted on ends the print here, with false and no pages drawn.
    if (!painter.begin(device))
        return false;
    // With no page rectangle given, the layout covers the device's whole paintable area, in device
    // pixels.
    const ReportLayout layout(m_document, device);
    for (int page = 0; page < layout.pageCount(); ++page) {
        if (page > 0)
            device->newPage();
        paintPage(painter, layout, page);
        // If the callback answers false, the painter is ended and false is returned. The pages
        // that follow are not drawn.
        if (progress && !progress(page + 1, layout.pageCount())) {
            painter.end();
            return false;
        }
    }
    // The result of end() is returned, so a failed end also reports false.
    return painter.end();
}

void ReportPainter::paintPage(QPainter &painter, const ReportLayout &layout, int page) const
{
    paintHeading(painter, layout);
    // Fields are drawn on page 0 only, which matches the space bodyTop leaves for them.
    if (page == 0)
        paintFields(painter, layout);
    const ReportTable &table = m_document.table();
    qreal top = layout.bodyTop(page);
    // A table with no columns gets no title band. The body rows then start at bodyTop.
    if (table.columnCount() > 0) {
        QStringList titles;
        for (const ReportColumn &column : table.columns())
            titles.append(column.title);
        painter.fillRect(
            QRectF(layout.pageRect().left(), top, layout.pageRect().width(), layout.lineHeight()),
            QColor(230, 230, 230));
        top = paintRow(painter, layout, top, titles, RowStyle::Titles);
    }
    const int first = layout.firstRow(page);
    QStringList cells;
    // A page that only holds the totals has zero rows, so this loop draws nothing on it.
    for (int row = first; row < first + layout.rowsOn(page); ++row) {
        cells.clear();
        for (int column = 0; column < table.columnCount(); ++column)
            cells.append(table.text(row, column));
        // The row height comes from the layout, so drawing matches the pagination exactly.
        top = paintRow(painter, layout, top, cells, RowStyle::Body, layout.rowLines(row));
    }
    if (layout.totalsOn(page))
        paintTotals(painter, layout, top);

    painter.setFont(layout.bodyFont());
    const QRectF foot(layout.pageRect().left(), layout.pageRect().bottom() - layout.lineHeight(),
                      layout.pageRect().width(), layout.lineHeight());
    // The footer sits in the last line of the page, the line paginate reserved for it.
    painter.drawText(foot, Qt::AlignCenter,
                     QStringLiteral("第 %1 页，共 %2 页").arg(page + 1).arg(layout.pageCount()));
}

void ReportPainter::paintHeading(QPainter &painter, const ReportLayout &layout) const
{
    const QRectF page = layout.pageRect();
    const QRectF band(page.left(), page.top(), page.width(), layout.headingHeight());
    painter.setFont(layout.headingFont());
    // The name and the date share one band: the name on the left in the heading font, the date on
    // the right in the body font.
    painter.drawText(band, Qt::AlignLeft | Qt::AlignVCenter, m_document.bankName());
    painter.setFont(layout.bodyFont());
    painter.drawText(band, Qt::AlignRight | Qt::AlignVCenter,
                     m_document.date().toString(QStringLiteral("yyyy-MM-dd")));
    // The rule is drawn one padding above the band's bottom edge, between the heading and what
    // follows.
    const qreal rule = band.bottom() - layout.padding();
    painter.drawLine(QPointF(page.left(), rule), QPointF(page.right(), rule));
}

void ReportPainter::paintFields(QPainter &painter, const ReportLayout &layout) const
{
    const auto &fields = m_document.fields();
    const QRectF page = layout.pageRect();
    const qreal width = page.width() / layout.fieldsPerLine();
    const QFontMetricsF metrics(layout.bodyFont(), painter.device());
    painter.setFont(layout.bodyFont());
    for (int i = 0; i < fields.size(); ++i) {
        // Fields run left to right, then down. With two per line, field 3 lands in the second slot
        // of the second line.
        const QRectF cell(page.left() + (i % layout.fieldsPerLine()) * width,
                          page.top() + layout.headingHeight() +
                              (i / layout.fieldsPerLine()) * layout.lineHeight(),
                          width - layout.padding(), layout.lineHeight());
        const QString text =
            ReportTable::oneLine(fields.at(i).title + QStringLiteral("：") + fields.at(i).text);
        // A field too long for its slot is elided, never wrapped, since the layout gave fields a
        // single line each.
        painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(text, Qt::ElideRight, cell.width()));
    }
}

qreal ReportPainter::paintRow(QPainter &painter, const ReportLayout &layout, qreal top,
                              const QStringList &cells, RowStyle style, int lines) const
{
    // Body rows use the regular font; titles and totals use bold.
    const QFont &font = style == RowStyle::Body ? layout.bodyFont() : layout.boldFont();
    const QFontMetricsF metrics(font, painter.device());
    painter.setFont(font);
    const ReportTable &table = m_document.table();
    qreal left = layout.pageRect().left();
    for (int column = 0; column < cells.size(); ++column) {
        const qreal width = layout.columnWidths().at(column);
        // Amounts line up on the right, their sums under them.
        const bool right =
            style != RowStyle::Titles && table.column(column).kind == FieldKind::Currency;
        // Only body cells wrap. Titles and totals stay on one line, matching what naturalWidths
        // measured in bold.
        const QStringList texts = style == RowStyle::Body
                                      ? layout.cellLines(column, cells.at(column))
                                      : QStringList{ReportTable::oneLine(cells.at(column))};
        // No more than `lines` lines are drawn. A cell that wraps to more lines than the row was
        // given, which is capped at a page, loses the rest.
        for (int line = 0; line < qMin(lines, int(texts.size())); ++line) {
            const QRectF box(left + layout.padding(), top + line * layout.lineHeight(),
                             width - 2 * layout.padding(), layout.lineHeight());
            // Empty cells are skipped, and any line still wider than its box is elided.
            if (!texts.at(line).isEmpty())
                painter.drawText(box, (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                                 metrics.elidedText(texts.at(line), Qt::ElideRight, box.width()));
        }
        left += width;
    }
    const qreal bottom = top + lines * layout.lineHeight();
    // The totals row gets no separator line. The other rows get a grey line from the page's left
    // edge to the end of the last column.
    if (style != RowStyle::Totals) {
        painter.setPen(QColor(190, 190, 190));
        painter.drawLine(QPointF(layout.pageRect().left(), bottom), QPointF(left, bottom));
        // The pen goes back to black so that later text is not drawn grey.
        painter.setPen(Qt::black);
    }
    return bottom;
}

void ReportPainter::paintTotals(QPainter &painter, const ReportLayout &layout, qreal top) const
{
    const QStringList &totals = layout.columnTotals();
    // The sums row is drawn only if some column has a total. A table without money columns gets
    // only the count line.
    if (std::any_of(totals.begin(), totals.end(), [](const QString &t) { return !t.isEmpty(); }))
        top = paintRow(painter, layout, top, totals, RowStyle::Totals);
    painter.setFont(layout.boldFont());
    // The count line goes right under the sums, or at `top` when no sums were drawn, within the
    // two lines paginate kept.
    painter.drawText(QRectF(layout.pageRect().left() + layout.padding(), top,
                            layout.pageRect().width(), layout.lineHeight()),
                     Qt::AlignLeft | Qt::AlignVCenter, m_document.countText());
}
