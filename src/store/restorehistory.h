#pragma once

#include "store/snapshot.h"

#include <QDateTime>
#include <functional>
#include <optional>

// What a restore needs from the history of changes, which lives apart from the files a restore
// swaps. The history's owner sets the hooks once at start; unset, a restore names no count of
// changes and records nothing.
class RestoreHistory
{
public:
    struct Hooks
    {
        // How many changes were recorded after the given time (UTC); nothing when unknown.
        std::function<std::optional<qint64>(const QDateTime &since)> changesSince;
        // Called once the snapshot's files are in place (the connections follow the new
        // files): the history's own row for the restore.
        std::function<void(const Snapshot &restored)> recordRestore;
        // The undo list belongs to the data the restore replaced.
        std::function<void()> forgetUndo;
    };

    static void setHooks(Hooks hooks);
    static std::optional<qint64> changesSince(const QDateTime &since);
    static void restored(const Snapshot &snapshot);
};
