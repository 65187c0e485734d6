#pragma once

#include "store/apperror.h"

#include <QSqlDatabase>
#include <QSqlError>

// All of the work or none of it: any failure, the commit's included, rolls back and goes on.
template <typename Work> auto inTransaction(QSqlDatabase &db, Work work)
{
    if (!db.transaction())
        throw AppError(db.lastError().text());
    try {
        auto result = work();
        if (!db.commit())
            throw AppError(db.lastError().text());
        return result;
    } catch (...) {
        db.rollback();
        throw;
    }
}
