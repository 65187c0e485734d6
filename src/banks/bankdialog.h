#pragma once

#include "store/bank.h"

#include <QDialog>
#include <optional>

class BankListModel;
class ColumnFitter;
class QDataWidgetMapper;
class QKeyEvent;
class QLineEdit;
class QModelIndex;
class QStyleOptionViewItem;
class QTableView;

// The list of banks of one catalogue entry. Choosing a bank remembers it as the last bank used
// and opens its account list; the dialog stays open for the next bank until it is cancelled.
// The name of the current bank can be changed below the list.
// The banks are those the catalogue entry's bank-list statement reads; it is the one statement
// the program runs as stored, and only this dialog runs it.
class BankDialog : public QDialog
{
    Q_OBJECT

public:
    // earlierBank: the bank opened last in this run, which 这里 opens when none is remembered.
    BankDialog(const QString &bankListStatement, const std::optional<Bank> &earlierBank,
               QWidget *parent = nullptr);

    void done(int result) override;

signals:
    // A bank's account list opened from here has closed: the main window shows its name on
    // the last-use button and keeps it as the bank of this run.
    void bankUsed(const Bank &bank);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override; // Esc does not close: 取消 and the close box do

private:
    void setupWindow();
    void setupTopPanel();
    void setupGrid();
    void setupBottomPanel();
    void fitNameEditor();
    void setupNameEditor();
    void setupFocus();

    void FormShow();
    bool loadLastBank();
    void loadBankList();
    void bindNameEditor();
    void currentRowChanged(const QModelIndex &current, const QModelIndex &previous);
    static void DBGridEh1DrawColumnCell(QStyleOptionViewItem &option, const QModelIndex &index);

    void OKButtonClick();
    void DBGridEh1DblClick();
    void LastBankButtonClick();
    void CancelButtonClick();

    bool storeTypedName();
    bool rememberLastBank(const Bank &bank);
    void openAccountList(const Bank &bank, bool showInLastBankEdit);
    int currentRow() const;

    const QString m_bankListStatement;
    std::optional<Bank> m_earlierBank;
    BankListModel *m_banks = nullptr;
    QTableView *m_grid = nullptr;
    ColumnFitter *m_fitter = nullptr;
    QLineEdit *m_lastBankEdit = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QDataWidgetMapper *m_mapper = nullptr;
    bool m_shown = false;
};
