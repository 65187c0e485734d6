/*
 * Finds the old program's Access files and Config folder and imports them into a program folder
 * under the folder's lock. run wraps runLocked so that a failure also removes the DATA and Config
 * folders this run created. runLocked settles an earlier interrupted import and refuses existing
 * databases unless replacing. It then stages temporary targets through FileSwap, backs up any
 * originals as a snapshot, converts each Access file and checks its layout, copies the .ini files,
 * and commits the swap. Any exception discards the staged files, and the backup too while nothing
 * is journaled.
 */
#include "access/accessimport.h"

#include "access/accessconverter.h"
#include "access/programlayout.h"
#include "store/apperror.h"
#include "store/datalock.h"
#include "store/fileswap.h"
#include "store/historystore.h"
#include "store/interruptedimport.h"
#include "store/paths.h"
#include "store/snapshot.h"
#include "store/snapshotcheck.h"
#include "store/snapshotfolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
const QString AccountsName = QStringLiteral("myDB.mdb");
const QString CatalogueName = QStringLiteral("BankSQL.MDB");

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Returns the path Paths::resolveIn gives only when it names a regular file, otherwise an empty
// string, which locate takes as missing.
QString existingFile(const QString &dir, const QString &name)
{
    const QString path = Paths::resolveIn(dir, name);
    return QFileInfo(path).isFile() ? path : QString();
}
} // namespace

AccessImport::AccessImport(const QString &root) : m_root(QDir(root).absolutePath()) {}

AccessImport::Sources AccessImport::locate(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        throw AppError(QStringLiteral("找不到文件夹 %1，未做任何改动。").arg(native(folder)));
    const QString data = Paths::resolveIn(folder, QStringLiteral("DATA"));
    // A DATA subfolder is searched when it exists, otherwise the given folder itself; Config is
    // looked for in the given folder either way.
    const QString dir = QFileInfo(data).isDir() ? data : QDir(folder).absolutePath();
    // The files may well be there: a folder that cannot be listed is not one without them.
    if (!QFileInfo(dir).isReadable() || !QFileInfo(dir).isExecutable())
        throw AppError(
            QStringLiteral("无法读取文件夹 %1（没有权限），未做任何改动。").arg(native(dir)));
    Sources sources;
    sources.accounts = existingFile(dir, AccountsName);
    sources.catalogue = existingFile(dir, CatalogueName);
    QStringList missing;
    if (sources.accounts.isEmpty())
        missing << AccountsName;
    if (sources.catalogue.isEmpty())
        missing << CatalogueName;
    // Both files are required here, though Sources lets either be empty; the message names every
    // missing one, joined with 和.
    if (!missing.isEmpty())
        throw AppError(QStringLiteral("在 %1 中找不到 %2，未做任何改动。")
                           .arg(native(dir), missing.join(QStringLiteral(" 和 "))));
    const QString config = Paths::resolveIn(folder, QStringLiteral("Config"));
    if (QFileInfo(config).isDir())
        sources.configDir = config;
    return sources;
}

QString AccessImport::accountsTarget() const
{
    return Paths::resolveIn(m_root, QStringLiteral("DATA\\") + AccountsName);
}

QString AccessImport::catalogueTarget() const
{
    return Paths::resolveIn(m_root, QStringLiteral("DATA\\") + CatalogueName);
}

void AccessImport::refuseExisting() const
{
    QStringList existing;
    // Every existing target is collected so the refusal names them all, but it is raised only
    // without m_replace.
    for (const QString &target : {accountsTarget(), catalogueTarget()}) {
        if (QFileInfo(target).isFile())
            existing << native(target);
    }
    if (!m_replace && !existing.isEmpty())
        throw AppError(QStringLiteral("程序已有数据库 %1，未做任何改动；要替换它们，请加 --replace"
                                      "（原文件会先备份）。")
                           .arg(existing.join(QStringLiteral("、"))));
}

QStringList AccessImport::configFiles() const
{
    // With no Config folder nothing is copied and no Config folder is made in the target.
    if (m_sources.configDir.isEmpty())
        return {};
    // Sorted by name; the three patterns match .ini, .INI and .Ini only, so other mixes such as
    // .iNi are not listed.
    return QDir(m_sources.configDir)
        .entryList({QStringLiteral("*.ini"), QStringLiteral("*.INI"), QStringLiteral("*.Ini")},
                   QDir::Files, QDir::Name);
}

void AccessImport::convert(const QString &source, const QString &temp, ImportSummary &summary)
{
    AccessConverter converter(source, temp, summary);
    converter.setKeepGoing(m_keepGoing);
    converter.setSilenceLimitMs(m_silenceLimitMs);
    converter.setForceRowCounts(m_forceRowCounts);
    const QString file = QFileInfo(source).fileName();
    if (m_progress) {
        // The reader's row count of 0 marks a table just begun and shows a bare "reading file /
        // table…" line; later counts show the rows read. The lambda captures this, which is safe
        // only because the converter lives just for this call.
        converter.setProgress([this, file](const QString &table, qint64 rows) {
            m_progress(rows == 0
                           ? QStringLiteral("读取 %1 / %2…").arg(file, table)
                           : QStringLiteral("读取 %1 / %2：%3 行").arg(file, table).arg(rows));
        });
    }
    converter.run();
}

ImportSummary AccessImport::run()
{
    const QString data = QDir(m_root).absoluteFilePath(QStringLiteral("DATA"));
    const QString config = Paths::resolveIn(m_root, QStringLiteral("Config"));
    // Recorded before runLocked, so the cleanup below removes only folders this run created.
    const bool hadData = QFileInfo(data).isDir();
    const bool hadConfig = QFileInfo(config).isDir();
    try {
        return runLocked();
    } catch (...) {
        // A failed import leaves no folder it made; rmdir takes an empty folder only, and the
        // lock file is gone by now.
        if (!hadData)
            QDir().rmdir(data);
        if (!hadConfig)
            QDir().rmdir(config);
        throw;
    }
}

ImportSummary AccessImport::runLocked()
{
    DataLock lock(m_root, DataLock::Role::Import);
    // DATA is created before tryLock is attempted; when the caller already holds the lock, tryLock
    // is skipped and only the DataLock object is made.
    if (!QDir().mkpath(QDir(m_root).absoluteFilePath(QStringLiteral("DATA"))))
        throw AppError(QStringLiteral("无法建立文件夹 %1。").arg(native(m_root + "/DATA")));
    if (!m_lockHeld && !lock.tryLock())
        throw AppError(lock.holderMessage());
    // What an earlier import left unfinished is settled before anything else.
    InterruptedImport::settle(m_root);
    refuseExisting();

    FileSwap swap(m_root);
    // An empty source leaves that target alone and its temp path empty, which later steps test
    // before converting.
    const QString accountsTemp =
        m_sources.accounts.isEmpty() ? QString() : swap.stage(accountsTarget());
    const QString catalogueTemp =
        m_sources.catalogue.isEmpty() ? QString() : swap.stage(catalogueTarget());
    const QString configDir = Paths::resolveIn(m_root, QStringLiteral("Config"));
    QStringList configTemps;
    const QStringList configNames = configFiles();
    // Config is created and cleared of earlier leftovers only when there are files to import.
    if (!configNames.isEmpty()) {
        QDir().mkpath(configDir);
        FileSwap::removeLeftovers(configDir);
    }
    // configTemps stays index-aligned with configNames; the copy loop below pairs them by
    // position.
    for (const QString &name : configNames)
        configTemps << swap.stage(Paths::resolveIn(configDir, name));

    ImportSummary summary;
    // The files replaced become a snapshot like any other, restored from 备份与恢复.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const SnapshotFolder snapshots(m_root);
    // Worked out before anything is written, so the snapshot's name uses the same moment that
    // writeInfo records.
    const QString backupDir =
        m_backupDir.isEmpty()
            ? snapshots.finalPath(snapshots.newName(now, Snapshot::Kind::BeforeImport))
            : m_backupDir;
    bool backedUp = false;
    try {
        // A backup is made only if some target already exists; for a fresh folder no snapshot is
        // written and summary.backupDir stays empty.
        const bool anyExisting =
            QFileInfo(accountsTarget()).isFile() || QFileInfo(catalogueTarget()).isFile() ||
            std::any_of(configNames.begin(), configNames.end(), [&](const QString &name) {
                return QFileInfo(Paths::resolveIn(configDir, name)).isFile();
            });
        if (anyExisting) {
            swap.backUp(backupDir);
            backedUp = true;
            // The banks and accounts counted in the backed-up copy go into the snapshot's info.
            const SnapshotCheck::Result counted = SnapshotCheck::count(backupDir);
            Snapshot::writeInfo(backupDir, now, counted.banks, counted.accounts);
            summary.backupDir = backupDir;
        }
        if (!accountsTemp.isEmpty()) {
            // Conversion writes only the temp file; ProgramLayout::check then tests the result
            // against the accounts layout, so a bad conversion throws before commit.
            convert(m_sources.accounts, accountsTemp, summary);
            ProgramLayout::check(accountsTemp, ProgramLayout::File::Accounts, m_sources.accounts);
        }
        if (!catalogueTemp.isEmpty()) {
            convert(m_sources.catalogue, catalogueTemp, summary);
            ProgramLayout::check(catalogueTemp, ProgramLayout::File::Catalogue,
                                 m_sources.catalogue);
        }
        for (qsizetype i = 0; i < configNames.size(); ++i) {
            const QString source = QDir(m_sources.configDir).absoluteFilePath(configNames.at(i));
            // QFile::copy does not overwrite an existing file, so a stale temp is removed first.
            QFile::remove(configTemps.at(i));
            if (!QFile::copy(source, configTemps.at(i)))
                throw AppError(
                    QStringLiteral("无法复制配置文件 %1，未做任何改动。").arg(native(source)));
            summary.configFiles << configNames.at(i);
        }
        // A last cancellation check; once commit starts the import can no longer be cancelled.
        if (m_keepGoing && !m_keepGoing())
            throw ImportCancelled();
        swap.commit();
    } catch (...) {
        swap.discard();
        // Before the journal nothing was replaced, so the copies of the unchanged files are
        // not needed; after it, the next start-up finishes the swap.
        if (backedUp && !swap.journaled())
            QDir(backupDir).removeRecursively();
        throw;
    }
    // Written only after a successful commit, into the folder of the accounts target; the entry
    // names the accounts source, or the catalogue when no accounts file was imported.
    HistoryStore::appendToFile(
        QFileInfo(accountsTarget()).absolutePath(), QStringLiteral("import"),
        QStringLiteral("导入 %1").arg(
            native(m_sources.accounts.isEmpty() ? m_sources.catalogue : m_sources.accounts)));
    return summary;
}
