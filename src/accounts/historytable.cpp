/*
 * Turns history entries into text rows of a standard item model. The column titles depend on
 * whether bank and account columns are wanted, and the same titles name both the view's columns
 * and the exported ones. setEntries replaces every row, showIn binds a view and caps column
 * widths, and exportRows writes the rows through the report exporter.
 */
#include "accounts/historytable.h"

#include "accounts/savednotice.h"
#include "reports/reportexport.h"
#include "reports/reporttable.h"
#include "widgets/messages.h"

#include <QDir>
#include <QHeaderView>
#include <QTableView>

namespace {
// Width cap, in pixels, that showIn applies to each column.
const int WidestColumn = 260;

// Stored action codes become words; an unknown code is shown as stored.
QString actionText(const QString &action)
{
    if (action == QLatin1String("insert"))
        return QStringLiteral("新增");
    if (action == QLatin1String("update"))
        return QStringLiteral("修改");
    if (action == QLatin1String("delete"))
        return QStringLiteral("删除");
    if (action == QLatin1String("restore"))
        return QStringLiteral("恢复");
    if (action == QLatin1String("import"))
        return QStringLiteral("导入");
    return action;
}

// Tables are matched by name prefix, so every table starting with a prefix gets the same word;
// other names are shown as stored.
QString tableText(const QString &table)
{
    if (table.startsWith(QStringLiteral("帐户明细_")))
        return QStringLiteral("明细");
    if (table.startsWith(QStringLiteral("帐户_")))
        return QStringLiteral("用户");
    if (table == QLatin1String("T_MoneyConfig"))
        return QStringLiteral("费用设置");
    return table;
}
} // namespace

HistoryTable::HistoryTable(Banks banks, QObject *parent)
    : QStandardItemModel(parent), m_banks(banks)
{
    setHorizontalHeaderLabels(titles());
}

QStringList HistoryTable::titles() const
{
    // This order must match the cells built in setEntries. Several adds two columns after 操作人,
    // giving 10 columns instead of 8.
    QStringList titles{QStringLiteral("时间"), QStringLiteral("操作人")};
    if (m_banks == Banks::Several)
        titles << QStringLiteral("银行") << QStringLiteral("用户");
    titles << QStringLiteral("对象") << QStringLiteral("键") << QStringLiteral("操作")
           << QStringLiteral("字段") << QStringLiteral("原值") << QStringLiteral("新值");
    return titles;
}

QTableView *HistoryTable::newView(QWidget *parent)
{
    auto *view = new QTableView(parent);
    view->setObjectName(QStringLiteral("HistoryGrid"));
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

void HistoryTable::setEntries(const QList<HistoryEntry> &entries)
{
    // Old rows are cleared first, then the row count is set once before filling.
    removeRows(0, rowCount());
    setRowCount(int(entries.size()));
    for (int row = 0; row < entries.size(); ++row) {
        const HistoryEntry &entry = entries.at(row);
        QStringList cells{HistoryReader::localTime(entry.time), entry.who};
        // Only with Several are the bank and account cells added, keeping the cells in line with
        // titles().
        if (m_banks == Banks::Several)
            cells << entry.bank << entry.account.toString();
        cells << tableText(entry.table) << entry.key.toString() << actionText(entry.action)
              << entry.field << entry.oldValue.toString() << entry.newValue.toString();
        // One text-only item per cell.
        for (int column = 0; column < cells.size(); ++column)
            setItem(row, column, new QStandardItem(cells.at(column)));
    }
}

void HistoryTable::showIn(QTableView *view)
{
    view->setModel(this);
    // Columns are sized to their contents, then clamped: one needing 400 becomes 260, while one
    // needing 90 stays 90.
    view->resizeColumnsToContents();
    for (int column = 0; column < columnCount(); ++column)
        view->setColumnWidth(column, qMin(view->columnWidth(column), WidestColumn));
}

void HistoryTable::exportRows(QWidget *owner, const QString &baseName) const
{
    const QStringList names = titles();
    QList<ReportColumn> columns;
    // Every column goes out as Other, as the text shown in the grid.
    for (int column = 0; column < names.size(); ++column)
        columns.append({column, names.at(column), FieldKind::Other});
    const ReportTable table(this, columns);
    // With no rows the user is told so, and no file is asked for.
    if (table.isEmpty()) {
        Messages::showError(owner, QStringLiteral("没有可导出的修改历史。"));
        return;
    }
    const QString path = ReportExport::askPath(baseName, QDate::currentDate(), owner);
    // An empty path ends the export with no message.
    if (path.isEmpty())
        return;
    const QString error = ReportExport::write(table, path);
    // A write error is shown with the path in native separators; otherwise the saved notice names
    // the file.
    if (!error.isEmpty())
        Messages::showError(
            owner, QStringLiteral("没有导出“%1”。\n%2").arg(QDir::toNativeSeparators(path), error));
    else
        SavedNotice::show(owner, path);
}
