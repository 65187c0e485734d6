#pragma once

#include "store/accountrecords.h"

#include <QStringList>
#include <QVariantList>
#include <optional>

class AccountTableModel;

// An account 新增 has just added, as the list showed it then. Backed out of untouched (Esc, 退出,
// another row) it is removed again with its money row: the number shown is not worth an empty
// record. The table decides what untouched means, at the moment of removal: every field as
// added, no statement line.
class FreshAccount
{
public:
    // Nothing when the list does not show the account as added.
    static std::optional<FreshAccount> of(AccountTableModel *model,
                                          const AccountRecords::Added &added);

    qint64 key() const { return m_added.rowid; }
    // Whether it was untouched and is gone now. Throws AppError.
    bool remove(const QString &connectionName, const QString &bankCode) const;

private:
    AccountRecords::Added m_added;
    QStringList m_fields;
    QVariantList m_values;
};
