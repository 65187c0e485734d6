/*
 * Connects RestoreHistory to the data folder's history file and the session undo list. install()
 * fills a RestoreHistory::Hooks with three lambdas and passes it to setHooks, so a restore can
 * count changes since a time, append its own row, and empty the undo list.
 */
#include "store/historyhooks.h"

#include "store/historystore.h"
#include "store/paths.h"
#include "store/restorehistory.h"
#include "store/undolist.h"

namespace {
QString dataFolder()
{
    return Paths::resolve(QStringLiteral("DATA"));
}
} // namespace

void HistoryHooks::install()
{
    RestoreHistory::Hooks hooks;
    hooks.changesSince = [](const QDateTime &since) {
        return HistoryStore::countInFile(dataFolder(), since);
    };
    hooks.recordRestore = [](const Snapshot &restored) {
        HistoryStore::appendToFile(dataFolder(), QStringLiteral("restore"),
                                   QStringLiteral("恢复 %1").arg(restored.name));
    };
    hooks.forgetUndo = [] { UndoList::session().clear(); };
    RestoreHistory::setHooks(hooks);
}
