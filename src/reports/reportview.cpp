/*
 * Builds a ReportTable from a table view, taking the visible columns in on-screen order and
 * titling them with the model's horizontal header data.
 */
#include "reports/reportview.h"

#include <QHeaderView>
#include <QTableView>

ReportTable ReportView::table(const QTableView *view, const KindOf &kindOf)
{
    const QAbstractItemModel *model = view->model();
    const QHeaderView *header = view->horizontalHeader();
    QList<ReportColumn> columns;
    if (!model)
        return {};
    // Walking visual positions and mapping each to its logical section gives the screen order even
    // after the user has moved columns.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int section = header->logicalIndex(visual);
        // Hidden sections and header sections beyond the model's column count are left out.
        if (header->isSectionHidden(section) || section >= model->columnCount())
            continue;
        // When no kind lookup is given, every column counts as Other.
        columns.append({section, model->headerData(section, Qt::Horizontal).toString(),
                        kindOf ? kindOf(section) : FieldKind::Other});
    }
    return ReportTable(model, columns);
}
