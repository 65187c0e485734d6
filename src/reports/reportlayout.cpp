/*
 * Works out a report's layout on one paint device, in the fixed order the constructor calls: fonts
 * at body size, which columns print whole, the longest texts beyond the sampled rows, the column
 * widths, then pagination. fitColumns may call setupFonts again at a smaller size, and paginate
 * depends on the widths it leaves, because cellLines wraps to them. orientation builds a throwaway
 * layout on a 1×1 image at 72 dpi, so that its pixels are points, and compares it with the
 * portrait page. The painter then reads widths, tall rows and page starts through the accessors.
 */
#include "reports/reportlayout.h"

#include "reports/reportdocument.h"
#include "reports/reportfont.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QRegularExpression>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>

namespace {
// Account, card and identity numbers kept as text read as numbers: never wrapped.
bool looksNumeric(const QString &text)
{
    // The text must start with an optional sign and a digit, then hold only digits, spaces and the
    // listed separators. "0012-345 678" matches; "A12" and "12号" do not.
    static const QRegularExpression number(QStringLiteral("^[-+]?[0-9][0-9 .,:/*xX-]*$"));
    return number.match(text).hasMatch();
}
} // namespace

ReportLayout::ReportLayout(const ReportDocument &document, const QPaintDevice *device, QRectF page)
    : m_document(document), m_device(device),
      m_page(page.isEmpty() ? QRectF(0, 0, device->width(), device->height()) : page)
{
    // The totals are taken before the widths, so that naturalWidths can measure them.
    if (document.hasTotals())
        m_totals = document.columnTotals();
    setupFonts(BodyPointSize);
    findWholeColumns();
    findWidestTexts();
    fitColumns();
    paginate();
}

QPageLayout::Orientation ReportLayout::orientation(const ReportDocument &document, QPageLayout page)
{
    // Measured at 72 dots per inch, the page's own unit.
    QImage probe(1, 1, QImage::Format_Mono);
    // 72 / 0.0254 ≈ 2834.6, rounded to 2835 dots per metre, so one pixel is one point of the page
    // layout.
    probe.setDotsPerMeterX(qRound(72 / 0.0254));
    probe.setDotsPerMeterY(qRound(72 / 0.0254));
    page.setOrientation(QPageLayout::Portrait);
    const ReportLayout layout(document, &probe, page.paintRectPoints());
    // m_fits records whether the columns fit at body size before any shrinking, so the later font
    // and width changes do not affect the choice.
    return layout.m_fits ? QPageLayout::Portrait : QPageLayout::Landscape;
}

void ReportLayout::setupFonts(qreal pointSize)
{
    m_body = QFont(ReportFont::font(pointSize), m_device);
    m_bold = QFont(ReportFont::font(pointSize, true), m_device);
    // The heading keeps a 14:9 ratio to the body: 14 pt at a 9 pt body, about 9.33 pt at 6 pt.
    m_heading = QFont(ReportFont::font(pointSize * 14 / BodyPointSize, true), m_device);
    const QFontMetricsF body(m_body, m_device);
    // Line height, padding and heading band all scale with the body font, so they shrink with it
    // when the font is reduced.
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
    // Only the first SampleRows rows are measured cell by cell. The longer texts of the remaining
    // rows come in through m_widest.
    const int sample = qMin(table.rowCount(), SampleRows);
    for (int column = 0; column < table.columnCount(); ++column) {
        qreal width = bold.horizontalAdvance(ReportTable::oneLine(table.column(column).title));
        for (int row = 0; row < sample; ++row)
            width =
                qMax(width, body.horizontalAdvance(ReportTable::oneLine(table.text(row, column))));
        for (const QString &text : m_widest.value(column))
            width = qMax(width, body.horizontalAdvance(text));
        // m_totals is empty for a list document. Otherwise each total is measured in bold, since
        // the totals row prints in bold.
        if (column < m_totals.size())
            width = qMax(width, bold.horizontalAdvance(m_totals.at(column)));
        // A little over the text, so that it fits to the last fraction.
        widths.append(width + 2.5 * m_padding);
    }
    return widths;
}

void ReportLayout::findWholeColumns()
{
    const ReportTable &table = m_document.table();
    const int sample = qMin(table.rowCount(), SampleRows);
    m_whole.clear();
    for (int column = 0; column < table.columnCount(); ++column) {
        // Any kind other than Other prints whole. An Other column prints whole only if it holds at
        // least one non-empty sampled text and every such text looks numeric; an all-empty column
        // may wrap.
        bool whole = table.column(column).kind != FieldKind::Other;
        if (!whole) {
            bool seen = false, numeric = true;
            for (int row = 0; row < sample && numeric; ++row) {
                const QString text = table.text(row, column).trimmed();
                if (!text.isEmpty()) {
                    seen = true;
                    numeric = looksNumeric(text);
                }
            }
            whole = seen && numeric;
        }
        m_whole.append(whole);
    }
}

// Beyond the first rows a value may be longer ("客户10000" after "客户999"): the longest texts of
// every row, by a count of characters that takes a Chinese one for two, are measured too.
void ReportLayout::findWidestTexts()
{
    // Up to eight candidates are kept per column, so every row is read but only a few texts are
    // measured.
    constexpr int Kept = 8;
    const ReportTable &table = m_document.table();
    const auto weight = [](const QString &text) {
        int count = 0;
        for (const QChar c : text)
            count += c.unicode() >= 0x1100 ? 2 : 1;
        return count;
    };
    m_widest.clear();
    for (int column = 0; column < table.columnCount(); ++column) {
        QList<std::pair<int, QString>> kept;
        // The scan starts at SampleRows because naturalWidths already measures the earlier rows
        // directly.
        for (int row = SampleRows; row < table.rowCount(); ++row) {
            const QString text = ReportTable::oneLine(table.text(row, column));
            const int count = weight(text);
            // Once the list is full, a text that is no longer than the shortest kept one is
            // skipped. On ties the earlier row stays.
            if (kept.size() == Kept && count <= kept.last().first)
                continue;
            // The new text goes in before the first shorter entry, which keeps the list longest
            // first and places equal counts after the existing ones.
            auto at = std::find_if(kept.begin(), kept.end(),
                                   [count](const auto &entry) { return entry.first < count; });
            kept.insert(at, {count, text});
            if (kept.size() > Kept)
                kept.removeLast();
        }
        QStringList texts;
        for (const auto &entry : kept)
            texts.append(entry.second);
        m_widest.append(texts);
    }
}

void ReportLayout::capTextColumns()
{
    // One Chinese character's width in the body font is the unit for CapEms and MinEms.
    const qreal em = QFontMetricsF(m_body, m_device).horizontalAdvance(QChar(0x4E2D));
    for (int column = 0; column < m_widths.size(); ++column) {
        if (!m_whole.at(column))
            m_widths[column] = qMin(m_widths.at(column), CapEms * em + 2.5 * m_padding);
    }
}

// Still too wide at the smallest type: the text columns give up width, down to a few
// characters each; the whole columns keep theirs.
void ReportLayout::narrowTextColumns()
{
    const qreal least =
        MinEms * QFontMetricsF(m_body, m_device).horizontalAdvance(QChar(0x4E2D)) + 2.5 * m_padding;
    // `whole` is the width that cannot be given up. `spare` is how far the text columns together
    // stand above their least width.
    qreal whole = 0, spare = 0;
    for (int column = 0; column < m_widths.size(); ++column) {
        if (m_whole.at(column))
            whole += m_widths.at(column);
        else
            spare += qMax(0.0, m_widths.at(column) - least);
    }
    qreal total = whole;
    for (int column = 0; column < m_widths.size(); ++column)
        total += m_whole.at(column) ? 0 : m_widths.at(column);
    const qreal excess = total - m_page.width();
    // There is nothing to do when the columns already fit, or when no text column is above its
    // least width.
    if (excess <= 0 || spare <= 0)
        return;
    // Every text column gives the same fraction of its surplus. With an excess of 50 and a spare
    // of 200, each gives up a quarter. An excess beyond the spare brings them all to `least`, and
    // fitColumns scales whatever is still too wide.
    const qreal share = qMin(1.0, excess / spare);
    for (int column = 0; column < m_widths.size(); ++column) {
        if (!m_whole.at(column) && m_widths.at(column) > least)
            m_widths[column] -= (m_widths.at(column) - least) * share;
    }
}

void ReportLayout::fitColumns()
{
    const auto total = [this] {
        qreal sum = 0;
        for (qreal width : m_widths)
            sum += width;
        return sum;
    };
    m_widths = naturalWidths();
    capTextColumns();
    // The test is made at body size, after the cap. orientation reads the result.
    m_fits = total() <= m_page.width();
    if (m_fits)
        return;
    // Smaller type first, then narrower text columns (their text wraps); only a page too narrow
    // for the whole columns alone cuts cells short, in proportion.
    const qreal size = qMax(MinPointSize, BodyPointSize * m_page.width() / total());
    setupFonts(size);
    // The widths are measured again, because the fonts just changed.
    m_widths = naturalWidths();
    capTextColumns();
    narrowTextColumns();
    const qreal natural = total();
    // This is the last resort. Every column, whole ones included, scales by the same ratio, and
    // the painter then elides whatever no longer fits.
    if (natural > m_page.width()) {
        for (qreal &width : m_widths)
            width *= m_page.width() / natural;
    }
}

QStringList ReportLayout::cellLines(int column, const QString &text) const
{
    const QString line = ReportTable::oneLine(text);
    const qreal width = m_widths.at(column) - 2 * m_padding;
    // Whole columns, empty text and text that already fits give one line. A whole column never
    // wraps, even when it is too narrow.
    if (m_whole.at(column) || line.isEmpty() ||
        QFontMetricsF(m_body, m_device).horizontalAdvance(line) <= width)
        return {line};
    QTextLayout layout(line, m_body, m_device);
    QTextOption option;
    // The text breaks at word boundaries where it can and anywhere else otherwise, so Chinese text
    // without spaces still wraps.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine wrapped = layout.createLine(); wrapped.isValid();
         wrapped = layout.createLine()) {
        // Each line gets the column width less both paddings, the same box paintRow draws in.
        wrapped.setLineWidth(width);
        lines.append(line.mid(wrapped.textStart(), wrapped.textLength()));
    }
    layout.endLayout();
    // If no line was laid out, the whole text is returned as a single line, so callers always get
    // at least one.
    return lines.isEmpty() ? QStringList{line} : lines;
}

int ReportLayout::rowLines(int row) const
{
    // Rows missing from m_tallRows take a single line, which keeps the hash small.
    return m_tallRows.value(row, 1);
}

void ReportLayout::paginate()
{
    const ReportTable &table = m_document.table();
    m_rows = table.rowCount();
    const int fields = int(m_document.fields().size());
    // A page wider than tall holds three fields per line, otherwise two.
    m_fieldsPerLine = m_page.width() > m_page.height() ? 3 : 2;
    // This rounds up: five fields at two per line take three lines. The extra half line in
    // m_fieldsHeight leaves a gap before the table.
    const int fieldLines = (fields + m_fieldsPerLine - 1) / m_fieldsPerLine;
    m_fieldsHeight = fields ? (fieldLines + 0.5) * m_line : 0;

    const qreal footer = m_line;
    // The body height is what remains after the heading, the footer line and the line of column
    // titles.
    const qreal body = m_page.height() - m_headingHeight - footer - m_line; // less column titles
    // A page always holds at least one line. The first page may hold none when the fields fill it.
    m_pageLines = qMax(1, int(body / m_line));
    m_firstPageLines = qMax(0, int((body - m_fieldsHeight) / m_line));

    QList<int> wrapping;
    for (int column = 0; column < table.columnCount(); ++column) {
        if (!m_whole.at(column))
            wrapping.append(column);
    }
    m_tallRows.clear();
    m_pageStarts = {0};
    int used = 0;
    for (int row = 0; row < m_rows; ++row) {
        int lines = 1;
        for (int column : wrapping)
            lines = qMax(lines, int(cellLines(column, table.text(row, column)).size()));
        // A row is never taller than a page, so every row fits on a single page.
        lines = qMin(lines, m_pageLines);
        if (lines > 1)
            m_tallRows.insert(row, lines);
        const int capacity = m_pageStarts.size() == 1 ? m_firstPageLines : m_pageLines;
        // A row that would overflow starts a new page. On an empty page this happens only when
        // even that page is too small, for example when firstPageLines is 0: row 0 then opens page
        // 2, and page 1 carries only the heading and the fields.
        if (used + lines > capacity && (used > 0 || capacity < lines)) {
            m_pageStarts.append(row);
            used = 0;
        }
        used += lines;
    }
    if (!m_totals.isEmpty()) {
        const int capacity = m_pageStarts.size() == 1 ? m_firstPageLines : m_pageLines;
        // The sums and the count need two lines. If they do not fit, a page with no rows (starting
        // at m_rows) is added for them alone.
        if (used + 2 > capacity) // the sums and the count line
            m_pageStarts.append(m_rows);
    }
    m_pageCount = int(m_pageStarts.size());
}

int ReportLayout::firstRow(int page) const
{
    // A page past the last returns m_rows, so rowsOn for the last page counts up to the end of the
    // table.
    return page < m_pageStarts.size() ? m_pageStarts.at(page) : m_rows;
}

int ReportLayout::rowsOn(int page) const
{
    return firstRow(page + 1) - firstRow(page);
}

bool ReportLayout::totalsOn(int page) const
{
    // Totals go only on the last page, which paginate made sure has room for them.
    return !m_totals.isEmpty() && page == m_pageCount - 1;
}

qreal ReportLayout::bodyTop(int page) const
{
    // The fields sit under the heading on the first page only, so later pages start their table
    // higher.
    return m_page.top() + m_headingHeight + (page == 0 ? m_fieldsHeight : 0);
}
