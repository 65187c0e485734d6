/*
 * Keeps a just-added account's key plus its field names and values taken from the model, so remove
 * can delete it only while they still match.
 */
#include "accounts/freshaccount.h"

#include "store/accounttablemodel.h"

std::optional<FreshAccount> FreshAccount::of(AccountTableModel *model,
                                             const AccountRecords::Added &added)
{
    const int row = model->rowOfKey(added.rowid);
    // An unknown key or pending model changes give nothing.
    if (row < 0 || model->hasPending())
        return std::nullopt;
    FreshAccount fresh;
    fresh.m_added = added;
    model->guardOf(row, &fresh.m_fields, &fresh.m_values);
    return fresh;
}

bool FreshAccount::remove(const QString &connectionName, const QString &bankCode) const
{
    return AccountRecords(connectionName, bankCode).removeUntouched(m_added, m_fields, m_values);
}
