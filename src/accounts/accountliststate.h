#pragma once

#include <QString>

// Values of the account list that outlive its windows.
struct AccountListState
{
    // Record number (1-based) of the row last clicked in any account list; 0 for none. A new
    // window highlights the same row number at once.
    static inline int SelectedRowNo = 0;
    // indexID of the account that the last copy created.
    static inline QString LastCopiedAccountId;
};
