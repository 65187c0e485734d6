#pragma once

// Gives the restore what it needs of the history and the undo list: the count of changes since
// a snapshot, the history's own row for a restore, and the undo list emptied.
class HistoryHooks
{
public:
    static void install();
};
