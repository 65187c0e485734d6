/*
 * Trims the backups folder in two passes over list(), which is newest first. The first pass counts
 * rotated snapshots from the newest and removes each one past settings.keep. The second removes
 * the oldest rotated snapshot while the total size is over maxMB. It stops when only one rotated
 * snapshot is left, when none is left, or when a removal fails. Outcome collects the removed names
 * and one note for the user.
 */
#include "store/snapshotrotation.h"

#include "store/apperror.h"
#include "store/snapshotfolder.h"

namespace {
qint64 megabytes(qint64 bytes)
{
    // Rounds up to whole megabytes: 1 byte gives 1, and 1048577 bytes give 2.
    return (bytes + 1024 * 1024 - 1) / (1024 * 1024);
}
} // namespace

SnapshotRotation::Outcome SnapshotRotation::apply(const QString &root,
                                                  const BackupSettings &settings)
{
    const SnapshotFolder folder(root);
    QList<Snapshot> snapshots = folder.list(); // newest first
    Outcome outcome;
    QString problem;
    // A failed removal keeps the snapshot in the list and is not retried; only the last error's
    // text is kept.
    const auto remove = [&](qsizetype index) {
        try {
            folder.remove(snapshots.at(index));
            outcome.removed << snapshots.at(index).name;
            snapshots.removeAt(index);
            return true;
        } catch (const AppError &error) {
            problem = error.text();
            return false;
        }
    };

    int dailies = 0;
    for (qsizetype i = 0; i < snapshots.size();) {
        // dailies counts only rotated snapshots, and a removed entry is not stepped over. With
        // keep 2, the third rotated snapshot from the newest and every later one are removed.
        if (snapshots.at(i).isRotated() && ++dailies > settings.keep && remove(i))
            continue;
        ++i;
    }
    const qint64 cap = settings.maxMB * 1024 * 1024;
    const auto total = [&] {
        qint64 size = 0;
        for (const Snapshot &snapshot : std::as_const(snapshots))
            size += snapshot.size;
        return size;
    };
    int capRemoved = 0;
    while (total() > cap) {
        qsizetype oldest = -1;
        qsizetype newestDaily = -1;
        for (qsizetype i = 0; i < snapshots.size(); ++i) {
            if (!snapshots.at(i).isRotated())
                continue;
            if (newestDaily < 0)
                newestDaily = i;
            oldest = i;
        }
        // oldest equal to newestDaily means a single rotated snapshot remains, and it is kept.
        if (oldest < 0 || oldest == newestDaily || !remove(oldest))
            break;
        ++capRemoved;
    }
    if (capRemoved > 0)
        outcome.note = QStringLiteral("备份超过 %1 MB 的上限，已删除最早的 %2 个每日备份。")
                           .arg(settings.maxMB)
                           .arg(capRemoved);
    // Appended to the cap note, so both messages can appear together.
    if (total() > cap)
        outcome.note += QStringLiteral("备份共 %1 MB，仍超过 %2 MB 的上限；导入前、恢复前和手动的"
                                       "备份不会自动删除，请在“备份与恢复”中删除不需要的。")
                            .arg(megabytes(total()))
                            .arg(settings.maxMB);
    if (!problem.isEmpty())
        outcome.note += problem;
    return outcome;
}
