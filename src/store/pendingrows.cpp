/*
 * Posts the pending rows of several account models together. A single model posts through its own
 * post(); more than one are written inside one transaction on the first model's connection.
 */
#include "store/pendingrows.h"

#include "store/accounttablemodel.h"
#include "store/connection.h"
#include "store/transaction.h"

void PendingRows::postTogether(const QList<AccountTableModel *> &models)
{
    QList<AccountTableModel *> pending;
    for (AccountTableModel *model : models) {
        if (model && model->hasPending())
            pending << model;
    }
    if (pending.isEmpty())
        return;
    if (pending.size() == 1) {
        pending.first()->post();
        return;
    }
    QSqlDatabase db = Connection::open(pending.first()->connectionName());
    try {
        inTransaction(db, [&] {
            for (AccountTableModel *model : pending)
                model->writePending();
            return true;
        });
    } catch (const AppError &error) {
        // Each model is told of the failure, nothing is accepted, and the error goes on to the
        // caller.
        for (AccountTableModel *model : pending)
            model->noteFailedPost(error);
        throw;
    }
    for (AccountTableModel *model : pending)
        model->acceptPending();
}
