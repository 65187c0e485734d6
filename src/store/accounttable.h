#pragma once

#include <QString>

// Whether a bank's account table is there, asked before anything is written for that bank or
// its account list is opened.
class AccountTable
{
public:
    // Empty when the bank's account table exists, else what the user is told. Also empty when
    // the accounts database cannot be read: opening the list reports that.
    static QString missingText(const QString &connectionName, const QString &bankCode);
};
