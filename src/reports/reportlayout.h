#pragma once

#include <QFont>
#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QStringList>

class QPaintDevice;
class ReportDocument;

// Where a report's parts go on the pages of one device, in its pixels: the column widths (from
// the titles and the first rows; the font shrinks, then cells are cut short, when they are wider
// than the page), the rows each page holds, the number of pages. Rows are not read beyond the
// first few, so laying out a long list costs no more than a short one (totals read them all).
class ReportLayout
{
public:
    static constexpr qreal BodyPointSize = 9;
    static constexpr qreal MinPointSize = 6;
    static constexpr int SampleRows = 200;

    // `page` in the device's pixels; the device's whole area when empty.
    ReportLayout(const ReportDocument &document, const QPaintDevice *device, QRectF page = {});

    // Landscape when the columns at the body size are wider than the page upright.
    static QPageLayout::Orientation orientation(const ReportDocument &document, QPageLayout page);

    int pageCount() const { return m_pageCount; }
    int firstRow(int page) const;
    int rowsOn(int page) const;
    bool totalsOn(int page) const;

    QRectF pageRect() const { return m_page; }
    QFont bodyFont() const { return m_body; }
    QFont boldFont() const { return m_bold; }
    QFont headingFont() const { return m_heading; }
    qreal lineHeight() const { return m_line; }
    qreal padding() const { return m_padding; }
    qreal headingHeight() const { return m_headingHeight; }
    qreal fieldsHeight() const { return m_fieldsHeight; }
    int fieldsPerLine() const { return m_fieldsPerLine; }
    const QList<qreal> &columnWidths() const { return m_widths; }
    const QStringList &columnTotals() const { return m_totals; }
    qreal bodyTop(int page) const; // where the column titles start

private:
    void setupFonts(qreal pointSize);
    QList<qreal> naturalWidths() const;
    void fitColumns();
    void paginate();

    const ReportDocument &m_document;
    const QPaintDevice *m_device;
    QRectF m_page;
    QFont m_body, m_bold, m_heading;
    qreal m_line = 0, m_padding = 0, m_headingHeight = 0, m_fieldsHeight = 0;
    int m_fieldsPerLine = 1;
    bool m_fits = true; // the columns fit at the body size
    QList<qreal> m_widths;
    QStringList m_totals;
    int m_rows = 0, m_firstPageRows = 0, m_pageRows = 1, m_pageCount = 1;
};
