/*
 * Keeps one process-wide Hooks set and forwards each call to it. Each hook that is unset is
 * skipped, so a restore with no hooks records nothing and reports no change count.
 */
#include "store/restorehistory.h"

namespace {
RestoreHistory::Hooks &hooks()
{
    static RestoreHistory::Hooks all;
    return all;
}
} // namespace

void RestoreHistory::setHooks(Hooks set)
{
    hooks() = std::move(set);
}

std::optional<qint64> RestoreHistory::changesSince(const QDateTime &since)
{
    return hooks().changesSince ? hooks().changesSince(since) : std::nullopt;
}

void RestoreHistory::restored(const Snapshot &snapshot)
{
    if (hooks().recordRestore)
        hooks().recordRestore(snapshot);
    if (hooks().forgetUndo)
        hooks().forgetUndo();
}
