/*
 * Builds a window showing one account's change history. The constructor names and sizes the
 * window, reads the account's history entries into a HistoryTable shown in a table view, and then
 * adds Close and Export buttons. The steps must run in this order because setupRows shows its rows
 * in the view that setupWindow made, and setupButtons adds to the layout that setupWindow
 * installed.
 */
#include "accounts/accounthistorydialog.h"

#include "accounts/historytable.h"
#include "store/connection.h"
#include "store/historyreader.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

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
    m_view = HistoryTable::newView(this);
    layout->addWidget(m_view, 1);
}

void AccountHistoryDialog::setupRows(qint64 accountNumber)
{
    m_rows = new HistoryTable(HistoryTable::Banks::One, this);
    // The entries are read while the dialog is being built, through the accounts connection, and
    // chosen by the bank's code and this account number.
    m_rows->setEntries(
        HistoryReader(Connection::accountsName()).account(m_bank.code, accountNumber));
    m_rows->showIn(m_view);
}

void AccountHistoryDialog::setupButtons()
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton *exportButton =
        buttons->addButton(QStringLiteral("导出(&X)"), QDialogButtonBox::ActionRole);
    exportButton->setObjectName(QStringLiteral("ExportButton"));
    connect(exportButton, &QPushButton::clicked, this,
            [this] { m_rows->exportRows(this, m_bank.name + QStringLiteral("_历史")); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // layout() is the QVBoxLayout set in setupWindow, so the button box goes under the view, which
    // holds the stretch.
    layout()->addWidget(buttons);
}
