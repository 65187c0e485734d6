#pragma once

#include <QString>

// Values of the account list that outlive its windows.
struct AccountListState
{
    // indexID of the account that the last copy created.
    static inline QString LastCopiedAccountId;
};
