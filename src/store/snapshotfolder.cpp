/*
 * Manages the backups folder under a root: each snapshot is built in a folder ending in .partial
 * and published by renaming it to its final name, with syncs before and after. list reads every
 * finished folder as a Snapshot, newest first. Removal also renames to a .partial name before
 * deleting, so interrupted work of either kind leaves only .partial folders, which removeLeftovers
 * deletes.
 */
#include "store/snapshotfolder.h"

#include "store/apperror.h"
#include "store/filesync.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>

namespace {
} // namespace

// The root is made absolute once, so later paths do not depend on the current directory.
SnapshotFolder::SnapshotFolder(const QString &root) : m_root(QDir(root).absolutePath()) {}

QString SnapshotFolder::partialSuffix()
{
    return QStringLiteral(".partial");
}

QString SnapshotFolder::path() const
{
    return QDir(m_root).absoluteFilePath(QStringLiteral("backups"));
}

QString SnapshotFolder::writeProblem() const
{
    if (!QDir().mkpath(path()))
        return QStringLiteral("无法建立备份文件夹 %1，没有做备份。").arg(QDir::toNativeSeparators(path()));
    // The folder's mode may say yes where the file system says no (read-only mounts).
    QTemporaryFile probe(QDir(path()).absoluteFilePath(QStringLiteral(".probe-XXXXXX")));
    // The probe file is removed when it goes out of scope, so a passing test leaves nothing
    // behind.
    if (!probe.open())
        return QStringLiteral("备份文件夹 %1 不能写入（%2），没有做备份。")
            .arg(QDir::toNativeSeparators(path()), probe.errorString());
    // Empty means the folder exists and takes a new file.
    return {};
}

QList<Snapshot> SnapshotFolder::list() const
{
    QList<Snapshot> snapshots;
    const QStringList names = QDir(path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        Snapshot snapshot;
        // Folders still being built or removed are skipped before reading, as are folders whose
        // names are not snapshot names.
        if (!name.endsWith(partialSuffix()) &&
            Snapshot::read(QDir(path()).absoluteFilePath(name), &snapshot))
            snapshots << snapshot;
    }
    std::sort(snapshots.begin(), snapshots.end(), [](const Snapshot &a, const Snapshot &b) {
        // Newest first; equal times fall back to the name in descending order, so stamp-kind-2
        // comes before stamp-kind.
        return a.time != b.time ? a.time > b.time : a.name > b.name;
    });
    return snapshots;
}

Snapshot SnapshotFolder::find(const QString &name) const
{
    const QList<Snapshot> snapshots = list();
    for (const Snapshot &snapshot : snapshots) {
        if (snapshot.name == name)
            return snapshot;
    }
    // An unknown name throws, so callers never receive an empty snapshot.
    throw AppError(
        QStringLiteral("在 %1 中没有名为 %2 的备份，没有恢复。").arg(QDir::toNativeSeparators(path()), name));
}

QString SnapshotFolder::newName(const QDateTime &time, Snapshot::Kind kind) const
{
    const QString base = Snapshot::folderName(time, kind);
    QString name = base;
    // Counts up from 2 while either the final or the partial folder exists, so a second manual
    // snapshot in the same second gets the suffix -2.
    for (int n = 2; QFileInfo::exists(finalPath(name)) || QFileInfo::exists(partialPath(name)); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

QString SnapshotFolder::partialPath(const QString &name) const
{
    return finalPath(name) + partialSuffix();
}

QString SnapshotFolder::finalPath(const QString &name) const
{
    return QDir(path()).absoluteFilePath(name);
}

Snapshot SnapshotFolder::publish(const QString &name) const
{
    const QString partial = partialPath(name);
    FileSync::syncFolder(partial); // the files were synced before they were checked
    // The rename is the moment the snapshot appears in list(); before it, the folder is skipped as
    // partial.
    if (!QDir().rename(partial, finalPath(name)))
        throw AppError(
            QStringLiteral("无法把备份改名为 %1，没有做备份。").arg(QDir::toNativeSeparators(finalPath(name))));
    // Syncs the parent folder so that the rename itself reaches the disk.
    FileSync::syncFolder(path());
    Snapshot snapshot;
    // Read back, so the caller gets the size and counts as list() would show them.
    Snapshot::read(finalPath(name), &snapshot);
    return snapshot;
}

void SnapshotFolder::removeLeftovers() const
{
    const QStringList names =
        QDir(path()).entryList({QLatin1Char('*') + partialSuffix()}, QDir::Dirs | QDir::Hidden);
    for (const QString &name : names)
        QDir(QDir(path()).absoluteFilePath(name)).removeRecursively();
}

void SnapshotFolder::remove(const Snapshot &snapshot) const
{
    // Renamed first, so that a removal cut short leaves a leftover rather than half a snapshot.
    const QString doomed = snapshot.path + QStringLiteral(".removing") + partialSuffix();
    if (!QDir().rename(snapshot.path, doomed))
        throw AppError(QStringLiteral("无法删除备份 %1。").arg(QDir::toNativeSeparators(snapshot.path)));
    QDir(doomed).removeRecursively();
}
