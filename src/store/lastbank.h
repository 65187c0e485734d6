#pragma once

#include "store/apperror.h"

#include <QString>
#include <optional>

// The last bank used: the one row of T_LastBank in the catalogue database.
class LastBank
{
public:
    struct Bank
    {
        QString name; // F_BankName
        QString code; // F_BankCode
    };

    // The table could not be read, as opposed to a write that failed.
    class Unreadable : public AppError
    {
    public:
        using AppError::AppError;
    };

    // Nothing when the table is empty. Throws Unreadable.
    static std::optional<Bank> read();
    // Overwrites the row, or adds it to an empty table. Throws Unreadable, or AppError when the
    // write fails.
    static void remember(const QString &name, const QString &code);
};
