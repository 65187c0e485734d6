#include "accounts/accounthistorydialog.h"

#include "accounts/savednotice.h"
#include "reports/reportexport.h"
#include "reports/reporttable.h"
#include "store/connection.h"
#include "store/historyreader.h"
#include "widgets/messages.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// What a person reads in the action column.
QString actionText(const QString &action)
{
    if (action == QLatin1String("insert"))
        return QStringLiteral("新增");
    if (action == QLatin1String("update"))
        return QStringLiteral("修改");
    if (action == QLatin1String("delete"))
        return QStringLiteral("删除");
    return action;
}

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

const QStringList Titles{QStringLiteral("时间"), QStringLiteral("操作人"), QStringLiteral("对象"),
                         QStringLiteral("键"),   QStringLiteral("操作"),   QStringLiteral("字段"),
                         QStringLiteral("原值"), QStringLiteral("新值")};
} // namespace

AccountHistoryDialog::AccountHistoryDialog(const Bank &bank, qint64 accountNumber, QWidget *parent)
    : QDialog(parent), m_bank(bank)
{
    setupWindow(accountNumber);
    setupRows(accountNumber);
    setupButtons();
}

void AccountHistoryDialog::setupWindow(qint64 accountNumber)
{
    setObjectName(QStringLiteral("HistoryForm"));
    setWindowTitle(QStringLiteral("%1----用户 %2 的修改历史").arg(m_bank.name).arg(accountNumber));
    resize(860, 480);
    auto *layout = new QVBoxLayout(this);
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("HistoryGrid"));
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_view, 1);
}

void AccountHistoryDialog::setupRows(qint64 accountNumber)
{
    const QList<HistoryEntry> entries =
        HistoryReader(Connection::accountsName()).account(m_bank.code, accountNumber);
    m_rows = new QStandardItemModel(int(entries.size()), int(Titles.size()), this);
    m_rows->setHorizontalHeaderLabels(Titles);
    for (int row = 0; row < entries.size(); ++row) {
        const HistoryEntry &entry = entries.at(row);
        const QStringList cells{HistoryReader::localTime(entry.time),
                                entry.who,
                                tableText(entry.table),
                                entry.key.toString(),
                                actionText(entry.action),
                                entry.field,
                                entry.oldValue.toString(),
                                entry.newValue.toString()};
        for (int column = 0; column < cells.size(); ++column)
            m_rows->setItem(row, column, new QStandardItem(cells.at(column)));
    }
    m_view->setModel(m_rows);
    m_view->resizeColumnsToContents();
    for (int column = 0; column < m_rows->columnCount(); ++column)
        m_view->setColumnWidth(column, qMin(m_view->columnWidth(column), 260));
}

void AccountHistoryDialog::setupButtons()
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton *exportButton =
        buttons->addButton(QStringLiteral("导出(&X)"), QDialogButtonBox::ActionRole);
    exportButton->setObjectName(QStringLiteral("ExportButton"));
    connect(exportButton, &QPushButton::clicked, this, &AccountHistoryDialog::exportRows);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout()->addWidget(buttons);
}

void AccountHistoryDialog::exportRows()
{
    QList<ReportColumn> columns;
    for (int column = 0; column < Titles.size(); ++column)
        columns.append({column, Titles.at(column), FieldKind::Other});
    const ReportTable table(m_rows, columns);
    if (table.isEmpty()) {
        Messages::showError(this, QStringLiteral("没有可导出的修改历史。"));
        return;
    }
    const QString path =
        ReportExport::askPath(m_bank.name + QStringLiteral("_历史"), QDate::currentDate(), this);
    if (path.isEmpty())
        return;
    const QString error = ReportExport::write(table, path);
    if (!error.isEmpty())
        Messages::showError(
            this, QStringLiteral("没有导出“%1”。\n%2").arg(QDir::toNativeSeparators(path), error));
    else
        SavedNotice::show(this, path);
}
