#include "store/interruptedimport.h"

#include "store/fileswap.h"
#include "store/paths.h"
#include "store/snapshotfolder.h"

#include <QDir>
#include <QFileInfo>

namespace {
// Removes what matches in dir; true when anything was there.
bool removeMatching(const QString &dir, const QString &pattern, QDir::Filters filters)
{
    QDir folder(dir);
    const QStringList names = folder.entryList({pattern}, filters | QDir::Hidden);
    for (const QString &name : names) {
        const QString path = folder.absoluteFilePath(name);
        if (QFileInfo(path).isDir())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
    return !names.isEmpty();
}
} // namespace

QString InterruptedImport::settle(const QString &root)
{
    const QString done = FileSwap::recover(root);
    // With no journal left, nothing in these is waiting to be renamed.
    const QString data = Paths::resolveIn(root, QStringLiteral("DATA"));
    const QString config = Paths::resolveIn(root, QStringLiteral("Config"));
    const QString temp = QLatin1Char('*') + FileSwap::tempSuffix();
    bool removed = removeMatching(data, temp, QDir::Files);
    removed |= removeMatching(config, temp, QDir::Files);
    removed |= removeMatching(data, QStringLiteral("backup-*.partial"), QDir::Dirs);
    // Snapshots (the import's own among them) that never got their name: nothing to tell.
    SnapshotFolder(root).removeLeftovers();
    if (!done.isEmpty())
        return done;
    return removed ? QStringLiteral("已清除上次中断的导入留下的临时文件；数据库文件未受影响。")
                   : QString();
}
