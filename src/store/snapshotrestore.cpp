/*
 * Restores a snapshot's database files into DATA. check runs SnapshotCheck on the snapshot and
 * refuses a damaged one. swapIn first stages a copy of each of the snapshot's database files
 * through FileSwap. It then settles the 恢复前 snapshot: the one given, or a new folder the swap
 * backs the present files up into. Only after that are connections released, leftover journals
 * moved into that snapshot and the swap committed, and only then is the restore recorded in
 * RestoreHistory.
 */
#include "store/snapshotrestore.h"

#include "store/apperror.h"
#include "store/fileswap.h"
#include "store/filesync.h"
#include "store/paths.h"
#include "store/restorehistory.h"
#include "store/snapshotcheck.h"
#include "store/snapshotfolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// A journal a killed writer left beside a file would be played back into the restored file:
// it goes with the file it belongs to, into the 恢复前 snapshot.
void moveHotJournal(const QString &target, const QString &beforeDir)
{
    // SQLite names a database's rollback journal by adding -journal to the file's name.
    const QString journal = target + QStringLiteral("-journal");
    if (!QFileInfo::exists(journal))
        return;
    QString error;
    const QString kept = QDir(beforeDir).absoluteFilePath(QFileInfo(journal).fileName());
    // An empty journal is only removed, not copied; a failed copy throws before removal, so the
    // journal stays where it was.
    if (QFileInfo(journal).size() > 0 && !FileSync::copyWhole(journal, kept, &error))
        throw AppError(QStringLiteral("无法保存 %1，没有恢复。").arg(QDir::toNativeSeparators(journal)), error);
    // If the journal cannot be removed, the error stops swapIn before the swap commits.
    if (!QFile::remove(journal))
        throw AppError(QStringLiteral("无法移走 %1，没有恢复。").arg(QDir::toNativeSeparators(journal)));
}
} // namespace

SnapshotRestore::SnapshotRestore(const QString &root) : m_root(QDir(root).absolutePath()) {}

void SnapshotRestore::check(const Snapshot &snapshot)
{
    const SnapshotCheck::Result result = SnapshotCheck::check(snapshot.path);
    if (!result.problem.isEmpty())
        throw AppError(
            QStringLiteral("备份 %1 已损坏，不能用来恢复；数据没有改动。").arg(snapshot.name),
            result.problem, AppError::Kind::Refused);
}

Snapshot SnapshotRestore::swapIn(const Snapshot &snapshot, std::optional<Snapshot> before,
                                 const std::function<void()> &releaseFiles)
{
    const QStringList files = SnapshotCheck::databaseFiles(snapshot.path);
    if (files.isEmpty())
        throw AppError(QStringLiteral("备份 %1 里没有数据库文件，没有恢复。").arg(snapshot.name));
    // Nothing replaces DATA's files until commit(), so a throw before it leaves them as they were.
    FileSwap swap(m_root);
    QStringList targets;
    for (const QString &file : files) {
        // Each name comes relative to the snapshot and is placed at the same relative path under
        // DATA/.
        const QString target = Paths::resolveIn(m_root, QStringLiteral("DATA/") + file);
        const QString temp = swap.stage(target);
        QFile source(snapshot.filePath(file));
        if (!source.copy(temp))
            throw AppError(QStringLiteral("无法复制备份中的 %1，没有恢复。").arg(file),
                           source.errorString());
        targets << target;
    }
    Snapshot made;
    if (before) {
        swap.useBackup(before->path);
        made = *before;
    } else {
        // Without a given snapshot, a new folder is named from the current UTC time and the swap
        // copies the present files into it.
        const SnapshotFolder folder(m_root);
        if (const QString problem = folder.writeProblem(); !problem.isEmpty())
            throw AppError(problem + QStringLiteral("没有恢复。"));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QString dir = folder.finalPath(folder.newName(now, Snapshot::Kind::BeforeRestore));
        swap.backUp(dir);
        Snapshot::writeInfo(dir, now, -1, -1);
        // Fills made from the folder just written, so both branches return a Snapshot read the
        // same way.
        Snapshot::read(dir, &made);
    }
    // Called only once every copy is staged and the 恢复前 snapshot exists, so a failure earlier
    // leaves the connections open.
    releaseFiles();
    for (const QString &target : std::as_const(targets))
        moveHotJournal(target, made.path);
    swap.commit();
    RestoreHistory::restored(snapshot);
    return made;
}
