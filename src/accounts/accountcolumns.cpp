/*
 * Sizes, hides and orders the grid's header sections. build measures a default width for each
 * field and hides the key columns and those the cell file names, keeping their widths in
 * m_hiddenWidths. It then applies the widths and order that GridLayoutFile::restore returns.
 * layout reads the header back in screen order for save. It uses the same width lookup, so a
 * hidden column's width is still written to the file.
 */
#include "accounts/accountcolumns.h"

#include "accounts/accountgrid.h"
#include "accounts/accountrowdelegate.h"
#include "accounts/celltext.h"
#include "store/accounttablemodel.h"
#include "store/cellfile.h"
#include "store/columnfacts.h"

#include <QHeaderView>

namespace {
// Handed to the layout file as its row-lines setting; nothing else in the shown code reads it.
constexpr int RowLines = 0;
// Only the first 30 rows are measured, so the cost does not grow with the table.
constexpr int SampleRows = 30;
// These bounds apply only to measured default widths. Widths from the layout file are set as
// restore returns them.
constexpr int MinWidth = 48;
constexpr int MaxWidth = 240;
} // namespace

AccountColumns::AccountColumns(AccountGrid *grid, GridLayoutFile::Grid file)
    : m_grid(grid), m_file(std::move(file))
{
}

void AccountColumns::build(const QStringList &cellFileKeys, const QString &layoutPath)
{
    const AccountTableModel *model = m_grid->accountModel();
    // Without an account model there is nothing to build, and isBuilt stays false.
    if (!model)
        return;
    QHeaderView *titles = m_grid->horizontalHeader();
    const QStringList fields = model->fieldNames();
    QList<int> widths;
    for (int column = 0; column < fields.size(); ++column) {
        const QString &field = fields.at(column);
        widths << defaultWidth(column);
        titles->resizeSection(column, widths.last());
        // The width of a hidden column goes into m_hiddenWidths, so it still has a width to hand
        // to restore and save.
        if (ColumnFacts::isKeyColumn(field) || CellFile::hides(cellFileKeys, field)) {
            m_hiddenWidths.insert(column, widths.last());
            titles->hideSection(column);
        }
    }

    // The field names and measured widths go to restore. The widths and order it returns replace
    // them below.
    const GridLayoutFile::Restored restored =
        GridLayoutFile::restore(layoutPath, fields, widths, m_file);
    for (int column = 0; column < fields.size(); ++column)
        setWidth(column, restored.widths.at(column));
    for (int visual = 0; visual < restored.order.size(); ++visual)
        titles->moveSection(titles->visualIndex(restored.order.at(visual)), visual);
    m_built = true;
}

QList<GridColumnLayout> AccountColumns::layout() const
{
    const QHeaderView *titles = m_grid->horizontalHeader();
    const QAbstractItemModel *model = m_grid->model();
    QList<GridColumnLayout> columns;
    for (int visual = 0; visual < titles->count(); ++visual) {
        const int logical = titles->logicalIndex(visual);
        GridColumnLayout column;
        column.field = model->headerData(logical, Qt::Horizontal).toString();
        column.width = width(logical);
        column.visible = !titles->isSectionHidden(logical);
        // 1 marks ascending and 2 descending. A column without the shown indicator keeps
        // GridColumnLayout's default marker.
        if (titles->isSortIndicatorShown() && titles->sortIndicatorSection() == logical)
            column.sortMarker = titles->sortIndicatorOrder() == Qt::AscendingOrder ? 1 : 2;
        columns << column;
    }
    return columns;
}

void AccountColumns::save(const QString &layoutPath) const
{
    // The row height saved is the vertical header's default size, the fixed height the grid gives
    // its rows.
    GridLayoutFile::save(layoutPath, layout(), m_grid->verticalHeader()->defaultSectionSize(),
                         RowLines, m_file);
}

int AccountColumns::defaultWidth(int column) const
{
    // Title and the first rows decide; those rows are read for the first paint anyway.
    const AccountTableModel *model = m_grid->accountModel();
    const QFontMetrics titleMetrics = m_grid->horizontalHeader()->fontMetrics();
    const QFontMetrics cellMetrics = m_grid->fontMetrics();
    // The title gets 24 pixels of padding and cell text gets 12.
    int width = titleMetrics.horizontalAdvance(model->fieldName(column)) + 24;
    // Room for a typical value even before any row shows one (an account without lines yet).
    if (model->fieldKind(column) == FieldKind::DateTime)
        width =
            qMax(width, cellMetrics.horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 12);
    else if (model->fieldKind(column) == FieldKind::Currency)
        width = qMax(width, cellMetrics.horizontalAdvance(QStringLiteral("000,000.00")) + 12);
    // Cells of Boolean columns are not sampled; such a column is sized by its title alone.
    if (model->fieldKind(column) != FieldKind::Boolean) {
        const int rows = qMin(model->rowCount(), SampleRows);
        for (int row = 0; row < rows; ++row) {
            const QString text = m_grid->rowDelegate()->cellText(model->index(row, column));
            // Only a cell's first line counts, cut to CellText::MaxShownLength characters before
            // it is measured.
            const QString firstLine = text.section(QLatin1Char('\n'), 0, 0);
            width =
                qMax(width,
                     cellMetrics.horizontalAdvance(firstLine.left(CellText::MaxShownLength)) + 12);
        }
    }
    // Example: a 30-pixel title with short values gives 54, which stays; a long note measuring 900
    // is cut to 240.
    return qBound(MinWidth, width, MaxWidth);
}

int AccountColumns::width(int column) const
{
    const QHeaderView *titles = m_grid->horizontalHeader();
    // A hidden column with no remembered width reports the header's default section size.
    return titles->isSectionHidden(column)
               ? m_hiddenWidths.value(column, titles->defaultSectionSize())
               : titles->sectionSize(column);
}

void AccountColumns::setWidth(int column, int width)
{
    QHeaderView *titles = m_grid->horizontalHeader();
    // The width of a hidden section goes into m_hiddenWidths, where width() looks for it.
    if (titles->isSectionHidden(column))
        m_hiddenWidths.insert(column, width);
    else
        titles->resizeSection(column, width);
}
