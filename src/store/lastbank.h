#pragma once

#include "store/apperror.h"
#include "store/bank.h"

#include <QString>
#include <optional>

// The last bank used. On the local files: the one row of T_LastBank in the catalogue database.
// On a server, where several clerks share the catalogue, each keeps their own in their local
// settings (lastbank.ini in the user's settings folder), one entry per server database and user.
class LastBank
{
public:
    // The table could not be read, as opposed to a write that failed.
    class Unreadable : public AppError
    {
    public:
        using AppError::AppError;
    };

    // Nothing when none has been used yet. Throws Unreadable.
    static std::optional<Bank> read();
    // Overwrites the row, or adds it to an empty table. Throws Unreadable, or AppError when the
    // write fails.
    static void remember(const QString &name, const QString &code);

    static QString clerkFile(); // the per-user file used on a server

private:
    static bool onServer();
    static std::optional<Bank> readClerk();
    static void rememberClerk(const Bank &bank);
};
