#include "accounts/accountoperations.h"

#include "accounts/accountgrid.h"
#include "accounts/accountliststate.h"
#include "accounts/bankoptionform.h"
#include "accounts/fieldeditorpanel.h"
#include "shell/appstate.h"
#include "shell/messages.h"
#include "store/accountrecords.h"
#include "store/accounttablemodel.h"
#include "store/apperror.h"
#include "store/blanktext.h"

AccountOperations::AccountOperations(TBankOptionForm *form) : QObject(form), m_form(form) {}

void AccountOperations::newAccount()
{
    if (!postPending())
        return;
    AccountRecords::Added added;
    try {
        added = records().createAccount();
    } catch (const AppError &error) {
        Messages::showError(m_form, error);
        return;
    }
    if (!m_form->openAccountQuery())
        return;
    showRow(added.rowid);
    m_form->ChangButtonClick();
}

void AccountOperations::copyAccount()
{
    const QString selected = BlankText::trimmed(AppState::SelectedAccountId);
    if (selected.isEmpty()) {
        ShowInfo(m_form, QStringLiteral("请选择对象用户！"));
        return;
    }
    bool ok = false;
    const qint64 oldNumber = selected.toLongLong(&ok);
    if (!ok) {
        Messages::showError(m_form,
                            QStringLiteral("所选用户的编号“%1”不是整数，无法复制。").arg(selected));
        return;
    }
    if (!postPending())
        return;
    AccountRecords::Added added;
    try {
        added = records().copyAccount(oldNumber);
    } catch (const AppError &error) {
        Messages::showError(m_form, error);
        return;
    }
    AccountListState::LastCopiedAccountId = QString::number(added.number);
    if (m_form->openAccountQuery())
        showRow(added.rowid);
}

void AccountOperations::deleteAccount()
{
    if (!Messages::askOkCancel(m_form, QStringLiteral("是否删除所选用户，删除后不恢复！")))
        return;
    if (!postPending())
        return;
    const AccountTableModel *model = m_form->accountModel();
    const int row = m_form->currentRow();
    if (model->recordCount() == 0 || row < 0)
        return;
    try {
        records().deleteAccount(model->keyAt(row));
    } catch (const AppError &error) {
        Messages::showError(m_form, error);
        return;
    }
    if (m_form->openAccountQuery() && model->recordCount() > 0)
        m_form->setCurrentRow(qMin(row, model->recordCount() - 1));
}

AccountRecords AccountOperations::records() const
{
    return AccountRecords(AppState::AccountsConnection(), AppState::CurrentBankCode);
}

bool AccountOperations::postPending()
{
    m_form->grid()->commitOpenEditor();
    m_form->fieldEditors()->SaveInputData(); // a toolbar click leaves the editor's focus alone
    try {
        m_form->accountModel()->post();
    } catch (const AppError &error) {
        Messages::showError(m_form, error);
        return false;
    }
    return true;
}

void AccountOperations::showRow(qint64 rowid)
{
    const int row = m_form->accountModel()->rowOfKey(rowid);
    if (row >= 0)
        m_form->setCurrentRow(row);
}
