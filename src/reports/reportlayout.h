#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QStringList>

class QPaintDevice;
class ReportDocument;

// Where a report's parts go on the pages of one device, in its pixels: the column widths (from
// the titles and the first rows; a text column no wider than a cap, its longer values wrapping
// within the cell; money, numbers and dates always whole), how many lines each row takes, the
// rows each page holds, the number of pages. When the columns are wider than the page the font
// shrinks, then the text columns narrow. Only the text that may wrap is read for every row.
class ReportLayout
{
public:
    static constexpr qreal BodyPointSize = 9;
    static constexpr qreal MinPointSize = 6;
    static constexpr int SampleRows = 200;
    // A text column's cap and the narrowest it gets, in widths of a Chinese character.
    static constexpr qreal CapEms = 16;
    static constexpr qreal MinEms = 4;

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
    int fieldsPerLine() const { return m_fieldsPerLine; }
    const QList<qreal> &columnWidths() const { return m_widths; }
    const QStringList &columnTotals() const { return m_totals; }
    // A body cell as printed: one line, or the lines a long text wraps to in its column.
    QStringList cellLines(int column, const QString &text) const;
    int rowLines(int row) const;   // lines a body row takes, no more than a page holds
    qreal bodyTop(int page) const; // where the column titles start

private:
    void setupFonts(qreal pointSize);
    QList<qreal> naturalWidths() const;
    void findWholeColumns();
    void findWidestTexts();
    void capTextColumns();
    void narrowTextColumns();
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
    QList<bool> m_whole;         // printed whole: money, numbers, dates, yes/no
    QList<QStringList> m_widest; // per column the longest texts of all rows, to be measured
    QStringList m_totals;
    QHash<int, int> m_tallRows; // rows of more than one line
    QList<int> m_pageStarts;    // the first row of every page
    int m_rows = 0, m_firstPageLines = 0, m_pageLines = 1, m_pageCount = 1;
};
