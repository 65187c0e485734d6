#pragma once

#include <QStringList>
#include <functional>

class QPagedPaintDevice;
class QPainter;
class ReportDocument;
class ReportLayout;

// Draws a report on a printer or PDF writer page by page with QPainter: the heading and the
// column titles on every page, the rows of that page only, the page number at the foot.
class ReportPainter
{
public:
    // Told after each page (pages done, page count); answering false stops the drawing.
    using Progress = std::function<bool(int done, int count)>;

    explicit ReportPainter(const ReportDocument &document);

    // Chooses the orientation the columns need, then draws every page. False when stopped or
    // when the device cannot be painted on.
    bool print(QPagedPaintDevice *device, const Progress &progress = {});
    // Draws on a device whose page was set by someone else (a print preview the user turns).
    bool paint(QPagedPaintDevice *device, const Progress &progress = {});

private:
    void paintPage(QPainter &painter, const ReportLayout &layout, int page) const;
    enum class RowStyle
    {
        Titles,
        Body,
        Totals
    };
    void paintHeading(QPainter &painter, const ReportLayout &layout) const;
    void paintFields(QPainter &painter, const ReportLayout &layout) const;
    // Returns where the next row starts; a body row takes the lines its longest text wraps to.
    qreal paintRow(QPainter &painter, const ReportLayout &layout, qreal top,
                   const QStringList &cells, RowStyle style, int lines = 1) const;
    void paintTotals(QPainter &painter, const ReportLayout &layout, qreal top) const;

    const ReportDocument &m_document;
};
