#pragma once

#include "store/historyreader.h"

#include <QStandardItemModel>

class QTableView;
class QWidget;

// The change history as a person reads it: times in the local time zone, 新增 / 修改 / 删除,
// 用户 / 明细 / 费用设置; with the bank as a column where several banks' rows are shown.
class HistoryTable : public QStandardItemModel
{
    Q_OBJECT

public:
    enum class Banks
    {
        One,
        Several
    };
    explicit HistoryTable(Banks banks, QObject *parent = nullptr);

    // A read-only grid for the rows, named HistoryGrid.
    static QTableView *newView(QWidget *parent);

    void setEntries(const QList<HistoryEntry> &entries);
    // The view shows the rows with columns no wider than a long value needs.
    void showIn(QTableView *view);
    // Asks for a file (named after `baseName` and the day) and writes the rows there as the
    // account list is exported; says what went wrong, or where the file went.
    void exportRows(QWidget *owner, const QString &baseName) const;

private:
    QStringList titles() const;

    const Banks m_banks;
};
