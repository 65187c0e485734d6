#pragma once

#include <QList>

class AccountTableModel;

// The pending rows of several models on one connection, posted in one transaction: all of them
// go to their tables or none does, and each model keeps its values when they do not.
class PendingRows
{
public:
    // Null models and models without a pending row are passed over. Throws AppError.
    static void postTogether(const QList<AccountTableModel *> &models);
};
