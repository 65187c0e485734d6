#pragma once

#include "store/snapshot.h"

#include <QString>
#include <functional>
#include <optional>

// Puts a snapshot's database files back in place of DATA's, through the same journal swap as
// the import: a kill at any moment leaves the old files or the restored ones, never a mix. The
// history database beside them is left alone.
class SnapshotRestore
{
public:
    explicit SnapshotRestore(const QString &root); // the folder holding DATA

    // The snapshot's files pass quick_check on connections of their own; else AppError
    // (Refused), and nothing changed.
    static void check(const Snapshot &snapshot);

    // before: the 恢复前 snapshot of the present files. Without one (the present files could not
    // be read for an online snapshot, being damaged, say) the present files are copied as they
    // are into a 恢复前 snapshot of their own. releaseFiles lets go of every connection on the
    // files before they are replaced. Returns the 恢复前 snapshot. Throws AppError; the files
    // are then as they were.
    Snapshot swapIn(const Snapshot &snapshot, std::optional<Snapshot> before,
                    const std::function<void()> &releaseFiles);

private:
    QString m_root;
};
