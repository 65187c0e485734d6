#include "reports/reportlayout.h"

#include "reports/reportdocument.h"
#include "reports/reportfont.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QtMath>

ReportLayout::ReportLayout(const ReportDocument &document, const QPaintDevice *device, QRectF page)
    : m_document(document), m_device(device),
      m_page(page.isEmpty() ? QRectF(0, 0, device->width(), device->height()) : page)
{
    if (document.hasTotals())
        m_totals = document.columnTotals();
    setupFonts(BodyPointSize);
    fitColumns();
    paginate();
}

QPageLayout::Orientation ReportLayout::orientation(const ReportDocument &document, QPageLayout page)
{
    // Measured at 72 dots per inch, the page's own unit.
    QImage probe(1, 1, QImage::Format_Mono);
    probe.setDotsPerMeterX(qRound(72 / 0.0254));
    probe.setDotsPerMeterY(qRound(72 / 0.0254));
    page.setOrientation(QPageLayout::Portrait);
    const ReportLayout layout(document, &probe, page.paintRectPoints());
    return layout.m_fits ? QPageLayout::Portrait : QPageLayout::Landscape;
}

void ReportLayout::setupFonts(qreal pointSize)
{
    m_body = QFont(ReportFont::font(pointSize), m_device);
    m_bold = QFont(ReportFont::font(pointSize, true), m_device);
    m_heading = QFont(ReportFont::font(pointSize * 14 / BodyPointSize, true), m_device);
    const QFontMetricsF body(m_body, m_device);
    m_line = body.height() * 1.5;
    m_padding = body.height() * 0.3;
    m_headingHeight = QFontMetricsF(m_heading, m_device).height() * 1.6;
}

QList<qreal> ReportLayout::naturalWidths() const
{
    const ReportTable &table = m_document.table();
    const QFontMetricsF body(m_body, m_device);
    const QFontMetricsF bold(m_bold, m_device);
    QList<qreal> widths;
    const int sample = qMin(table.rowCount(), SampleRows);
    for (int column = 0; column < table.columnCount(); ++column) {
        qreal width = bold.horizontalAdvance(ReportTable::oneLine(table.column(column).title));
        for (int row = 0; row < sample; ++row)
            width =
                qMax(width, body.horizontalAdvance(ReportTable::oneLine(table.text(row, column))));
        if (column < m_totals.size())
            width = qMax(width, bold.horizontalAdvance(m_totals.at(column)));
        // A little over the text, which is cut short when it does not fit to the last fraction.
        widths.append(width + 2.5 * m_padding);
    }
    return widths;
}

void ReportLayout::fitColumns()
{
    m_widths = naturalWidths();
    qreal natural = 0;
    for (qreal width : m_widths)
        natural += width;
    m_fits = natural <= m_page.width();
    if (m_fits)
        return;
    // Smaller type first; what still does not fit is cut short, in proportion.
    const qreal size = qMax(MinPointSize, BodyPointSize * m_page.width() / natural);
    setupFonts(size);
    m_widths = naturalWidths();
    natural = 0;
    for (qreal width : m_widths)
        natural += width;
    if (natural > m_page.width()) {
        for (qreal &width : m_widths)
            width *= m_page.width() / natural;
    }
}

void ReportLayout::paginate()
{
    m_rows = m_document.table().rowCount();
    const int fields = int(m_document.fields().size());
    m_fieldsPerLine = m_page.width() > m_page.height() ? 3 : 2;
    const int fieldLines = (fields + m_fieldsPerLine - 1) / m_fieldsPerLine;
    m_fieldsHeight = fields ? (fieldLines + 0.5) * m_line : 0;

    const qreal footer = m_line;
    const qreal body = m_page.height() - m_headingHeight - footer - m_line; // less column titles
    m_pageRows = qMax(1, int(body / m_line));
    m_firstPageRows = qMax(0, int((body - m_fieldsHeight) / m_line));

    m_pageCount = 1;
    if (m_rows > m_firstPageRows)
        m_pageCount += (m_rows - m_firstPageRows + m_pageRows - 1) / m_pageRows;
    if (!m_totals.isEmpty()) {
        const int last = m_pageCount - 1;
        const int capacity = last == 0 ? m_firstPageRows : m_pageRows;
        if (rowsOn(last) + 2 > capacity) // the sums and the count line
            ++m_pageCount;
    }
}

int ReportLayout::firstRow(int page) const
{
    if (page == 0)
        return 0;
    return qMin(m_rows, m_firstPageRows + (page - 1) * m_pageRows);
}

int ReportLayout::rowsOn(int page) const
{
    const int capacity = page == 0 ? m_firstPageRows : m_pageRows;
    return qMax(0, qMin(capacity, m_rows - firstRow(page)));
}

bool ReportLayout::totalsOn(int page) const
{
    return !m_totals.isEmpty() && page == m_pageCount - 1;
}

qreal ReportLayout::bodyTop(int page) const
{
    return m_page.top() + m_headingHeight + (page == 0 ? m_fieldsHeight : 0);
}
