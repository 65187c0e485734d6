#include "accounts/celltextpainter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTextLayout>

namespace {
// Lines one under another, each the width of the text area. Given a height, stops at the last
// line that fits when more follow (the next one made, unfilled, as the style leaves it) and
// gives that line's number; else -1.
int layLines(QTextLayout &layout, int width, int height = -1)
{
    int lastShown = -1;
    qreal top = 0;
    layout.beginLayout();
    for (int i = 0;; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, top));
        top += line.height();
        if (height > 0 && top + line.height() > height) {
            lastShown = layout.createLine().isValid() ? i : -1;
            break;
        }
    }
    layout.endLayout();
    return lastShown;
}

// The text as shown in `area`: lines too wide and the last one that fits elided; `at` gets
// where the first shown line goes.
QString fitted(const QString &text, const QTextOption &option, const QFont &font, const QRect &area,
               Qt::Alignment align, Qt::TextElideMode mode, QPointF *at)
{
    QTextLayout layout(text, font);
    layout.setTextOption(option);
    const int lastShown =
        layLines(layout, area.width(), align.testFlag(Qt::AlignVCenter) ? area.height() : -1);
    const QRect block = QStyle::alignedRect(Qt::LayoutDirectionAuto, align,
                                            layout.boundingRect().size().toSize(), area);
    *at = QPointF(area.x(), block.top());
    QString shown;
    qreal height = 0;
    const int count = layout.lineCount();
    for (int i = 0; i < count; ++i) {
        const QTextLine line = layout.lineAt(i);
        height += line.height();
        if (height + block.top() <= area.top()) { // above the cell
            at->ry() += line.height();
            continue;
        }
        const bool tooWide = line.naturalTextWidth() > area.width();
        bool last = lastShown == i;
        if (!tooWide && i + 1 < count) {
            // Less than half of the next line would show: this one ends the text.
            const int halfNext = int(height + layout.lineAt(i + 1).height() / 2);
            if (halfNext + block.top() > area.height() + area.top())
                last = true;
        }
        QString part = text.mid(line.textStart(), line.textLength());
        if (tooWide || last) {
            if (last) {
                if (part.endsWith(QChar::LineSeparator))
                    part.chop(1);
                part += QChar(0x2026);
            }
            shown += QFontMetrics(font).elidedText(part, mode, area.width());
            if (i < count - 1 && !shown.endsWith(QChar::LineSeparator))
                shown += QChar::LineSeparator;
        } else {
            shown += part;
        }
        if (height + block.top() >= area.bottom() || last)
            break;
    }
    return shown;
}
} // namespace

size_t qHash(const CellTextPainter::Key &key, size_t seed)
{
    return qHashMulti(seed, key.text, key.size.width(), key.size.height(), key.look);
}

bool CellTextPainter::handles(const QStyleOptionViewItem &cell)
{
    constexpr auto Own =
        QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
    // U+009C separates length variants of a text, which the style's eliding would choose from.
    return !(cell.features & Own) &&
           !(cell.state & (QStyle::State_HasFocus | QStyle::State_Editing)) &&
           !cell.text.contains(QChar(0x9c));
}

void CellTextPainter::paint(QPainter *painter, const QStyleOptionViewItem &cell,
                            const QStyle *style) const
{
    painter->save();
    painter->setClipRect(cell.rect, painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, cell.widget);
    if (!cell.text.isEmpty()) {
        if (cell.font != m_font) {
            m_laid.clear();
            m_font = cell.font;
        }
        const Key key{cell.text, cell.rect.size(),
                      int(cell.displayAlignment) | cell.textElideMode << 16 | cell.direction << 20 |
                          (cell.features & QStyleOptionViewItem::WrapText ? 1 << 24 : 0)};
        Laid *laid = m_laid.object(key);
        if (!laid) {
            laid = lay(cell, style);
            m_laid.insert(key, laid);
        }
        QPalette::ColorGroup group =
            cell.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(cell.state & QStyle::State_Active))
            group = QPalette::Inactive;
        painter->setPen(cell.palette.color(group, cell.state & QStyle::State_Selected
                                                      ? QPalette::HighlightedText
                                                      : QPalette::Text));
        const QPointF at = laid->at + cell.rect.topLeft();
        for (const QGlyphRun &run : laid->glyphs)
            painter->drawGlyphRun(at, run);
    }
    painter->restore();
}

CellTextPainter::Laid *CellTextPainter::lay(const QStyleOptionViewItem &cell, const QStyle *style)
{
    // The same steps as the style's, on the cell moved to the origin: all that differs from
    // one place to another is where the layout is drawn.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, cell.widget) + 1;
    const QRect area = QRect(QPoint(0, 0), cell.rect.size()).adjusted(margin, 0, -margin, 0);
    QTextOption option;
    option.setWrapMode(cell.features & QStyleOptionViewItem::WrapText ? QTextOption::WordWrap
                                                                      : QTextOption::ManualWrap);
    option.setTextDirection(cell.direction);
    option.setAlignment(QStyle::visualAlignment(cell.direction, cell.displayAlignment));
    auto *laid = new Laid;
    const QString shown = fitted(cell.text, option, cell.font, area, cell.displayAlignment,
                                 cell.textElideMode, &laid->at);
    QTextLayout layout(shown, cell.font);
    layout.setTextOption(option);
    layLines(layout, area.width());
    laid->glyphs = layout.glyphRuns();
    return laid;
}
