#pragma once

#include "store/bank.h"

#include <QDialog>

class HistoryTable;
class QTableView;

// 历史: the changes of one account (its own row, its statement lines, its money row), newest
// first, with the time in the local time zone; exported as the account list is.
class AccountHistoryDialog : public QDialog
{
    Q_OBJECT

public:
    // Reads the history at once; throws AppError when it cannot be read.
    AccountHistoryDialog(const Bank &bank, qint64 accountNumber, QWidget *parent = nullptr);

    QTableView *view() const { return m_view; }
    const HistoryTable *rows() const { return m_rows; }

private:
    void setupWindow(qint64 accountNumber);
    void setupRows(qint64 accountNumber);
    void setupButtons();

    const Bank m_bank;
    HistoryTable *m_rows = nullptr;
    QTableView *m_view = nullptr;
};
