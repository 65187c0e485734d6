/*
 * Swaps a set of files so each ends up either as before or as after, even across a crash. An
 * instance collects entries through stage(), records backups through backUp() or useBackup(), and
 * commit() syncs the new files, writes the journal and only then renames; the destructor discards
 * an uncommitted swap. At the next start recover() reads that journal and either finishes the
 * renames or copies the backups back.
 */
#include "store/fileswap.h"

#include "store/apperror.h"
#include "store/filesync.h"
#include "store/storefault.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
// First line of every journal; readJournal() rejects a file that does not start with it.
const QByteArray JournalHeader = "velmora-swap 1";

qint64 sizeOf(const QString &path)
{
    const QFileInfo info(path);
    // -1 for a missing path or a folder, so it never matches a size commit() recorded, which is
    // never negative.
    return info.isFile() ? info.size() : -1;
}
} // namespace

FileSwap::FileSwap(const QString &root) : m_root(QDir(root).absolutePath()) {}

FileSwap::~FileSwap()
{
    if (!m_done)
        discard();
}

QString FileSwap::journalPath(const QString &root)
{
    return QDir(root).absoluteFilePath(QStringLiteral("DATA/swap-journal"));
}

QString FileSwap::tempSuffix()
{
    return QStringLiteral(".swap-new");
}

QString FileSwap::stage(const QString &target)
{
    Entry entry;
    entry.target = QFileInfo(target).absoluteFilePath();
    entry.temp = entry.target + tempSuffix();
    QFile::remove(entry.temp);
    m_entries.append(entry);
    return entry.temp;
}

QString FileSwap::backupPathFor(const QString &root, const QString &backupDir,
                                const QString &target)
{
    const QDir rootDir(root);
    QString relative = rootDir.relativeFilePath(QFileInfo(target).absoluteFilePath());
    const QString data = QStringLiteral("DATA/");
    // Case-insensitive, so root/data/x.db and root/DATA/x.db both land at the backup folder's top
    // as x.db.
    if (relative.startsWith(data, Qt::CaseInsensitive))
        relative = relative.mid(data.size());
    return QDir(backupDir).absoluteFilePath(relative);
}

void FileSwap::backUp(const QString &backupDir)
{
    const QString partial = backupDir + QStringLiteral(".partial");
    // A .partial folder left by an earlier failed run is cleared, so stale copies never reach
    // backupDir.
    QDir(partial).removeRecursively();
    for (Entry &entry : m_entries) {
        if (!QFileInfo(entry.target).isFile())
            continue;
        const QString copy = backupPathFor(m_root, partial, entry.target);
        QString error;
        if (!QDir().mkpath(QFileInfo(copy).absolutePath()) ||
            !FileSync::copyWhole(entry.target, copy, &error)) {
            QDir(partial).removeRecursively();
            throw AppError(QStringLiteral("无法备份 %1：%2。未做任何改动。")
                               .arg(QDir::toNativeSeparators(entry.target), StoreFault::writeReason(copy, error)));
        }
        // Set only for targets that exist; an empty backup later tells restore() to delete the
        // target instead of copying it back.
        entry.backup = backupPathFor(m_root, backupDir, entry.target);
    }
    if (!QDir().rename(partial, backupDir)) {
        QDir(partial).removeRecursively();
        throw AppError(QStringLiteral("无法建立备份文件夹 %1。").arg(QDir::toNativeSeparators(backupDir)));
    }
    FileSync::syncFolder(QFileInfo(backupDir).absolutePath());
}

void FileSwap::useBackup(const QString &backupDir)
{
    for (Entry &entry : m_entries) {
        if (!QFileInfo(entry.target).isFile())
            continue;
        const QString copy = backupPathFor(m_root, backupDir, entry.target);
        if (!QFileInfo(copy).isFile())
            throw AppError(QStringLiteral("备份 %1 里没有 %2，未替换任何文件。")
                               .arg(QDir::toNativeSeparators(backupDir), QDir::toNativeSeparators(entry.target)));
        entry.backup = copy;
    }
}

void FileSwap::commit()
{
    for (Entry &entry : m_entries) {
        // The recorded size lets recover() tell a whole temporary file from one that is missing or
        // cut short.
        entry.size = sizeOf(entry.temp);
        if (entry.size < 0 || !FileSync::syncFile(entry.temp))
            throw AppError(
                QStringLiteral("临时文件 %1 不完整，未替换任何文件。").arg(QDir::toNativeSeparators(entry.temp)));
    }
    writeJournal(m_root, m_entries);
    // From here on the journal decides: a failed rename is finished by recover().
    m_done = true;
    // From here discard() does nothing, so an exception or the destructor cannot delete temporary
    // files the journal still names.
    m_journaled = true;
    for (const Entry &entry : std::as_const(m_entries)) {
        if (!FileSync::replace(entry.temp, entry.target))
            throw AppError(
                QStringLiteral("无法替换 %1；下次启动时将完成替换。").arg(QDir::toNativeSeparators(entry.target)));
        FileSync::syncFolder(QFileInfo(entry.target).absolutePath());
    }
    // The journal goes last; a crash before this leaves recover() finding every target already in
    // place.
    QFile::remove(journalPath(m_root));
    FileSync::syncFolder(QFileInfo(journalPath(m_root)).absolutePath());
    m_done = true;
}

void FileSwap::discard()
{
    if (m_journaled)
        return;
    for (const Entry &entry : std::as_const(m_entries))
        QFile::remove(entry.temp);
    m_entries.clear();
    m_done = true;
}

void FileSwap::writeJournal(const QString &root, const QList<Entry> &entries)
{
    QByteArray text = JournalHeader + '\n';
    for (const Entry &entry : entries) {
        const QStringList fields{entry.temp, entry.target, entry.backup,
                                 QString::number(entry.size)};
        for (const QString &field : fields) {
            // Tabs and line breaks separate the journal's fields and lines, so a name holding one
            // is refused before any rename.
            if (field.contains(QLatin1Char('\t')) || field.contains(QLatin1Char('\n')) ||
                field.contains(QLatin1Char('\r')))
                throw AppError(
                    QStringLiteral("文件名 %1 含有制表符或换行，无法记录。").arg(QDir::toNativeSeparators(field)));
        }
        text += fields.join(QLatin1Char('\t')).toUtf8() + '\n';
    }
    text += "end\n";
    // QSaveFile renames into place on commit(), so a crash never leaves a half-written journal.
    QSaveFile journal(journalPath(root));
    if (!journal.open(QIODevice::WriteOnly) || journal.write(text) != text.size() ||
        !journal.commit())
        throw AppError(QStringLiteral("无法写入替换记录 %1：%2")
                           .arg(QDir::toNativeSeparators(journalPath(root)), journal.errorString()));
    FileSync::syncFolder(QFileInfo(journalPath(root)).absolutePath());
}

QList<FileSwap::Entry> FileSwap::readJournal(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(
            QStringLiteral("无法读取替换记录 %1：%2").arg(QDir::toNativeSeparators(path), file.errorString()));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Written whole through a rename: anything else is not ours to act on.
    if (lines.size() < 3 || lines.first() != JournalHeader || !lines.contains("end"))
        throw AppError(QStringLiteral("替换记录 %1 无法识别，未做任何改动。").arg(QDir::toNativeSeparators(path)));
    QList<Entry> entries;
    for (qsizetype i = 1; i < lines.size() && lines.at(i) != "end"; ++i) {
        const QStringList fields = QString::fromUtf8(lines.at(i)).split(QLatin1Char('\t'));
        bool ok = false;
        Entry entry;
        // A line without exactly four fields leaves ok false and rejects the whole journal.
        if (fields.size() == 4) {
            entry = Entry{fields[0], fields[1], fields[2], fields[3].toLongLong(&ok)};
        }
        if (!ok || entry.temp.isEmpty() || entry.target.isEmpty())
            throw AppError(
                QStringLiteral("替换记录 %1 无法识别，未做任何改动。").arg(QDir::toNativeSeparators(path)));
        entries.append(entry);
    }
    return entries;
}

void FileSwap::restore(const QList<Entry> &entries)
{
    for (const Entry &entry : entries) {
        QFile::remove(entry.temp);
        if (entry.backup.isEmpty()) {
            QFile::remove(entry.target);
            continue;
        }
        QString error;
        if (!FileSync::copyWhole(entry.backup, entry.target, &error))
            throw AppError(QStringLiteral("无法从备份 %1 恢复 %2：%3")
                               .arg(QDir::toNativeSeparators(entry.backup), QDir::toNativeSeparators(entry.target), error));
    }
}

QString FileSwap::recover(const QString &root)
{
    const QString path = journalPath(root);
    if (!QFileInfo::exists(path))
        return {};
    const QList<Entry> entries = readJournal(path);
    bool finishable = true;
    for (const Entry &entry : entries) {
        // pending: not yet renamed and the temporary file is whole; done: the temporary file is
        // gone and the target has the new size. One entry that is neither sends the whole swap
        // back to its backups.
        const bool pending = sizeOf(entry.temp) == entry.size;
        const bool done = !QFileInfo::exists(entry.temp) && sizeOf(entry.target) == entry.size;
        finishable = finishable && (pending || done);
    }
    QString report;
    if (finishable) {
        for (const Entry &entry : entries) {
            // Entries already renamed have no temporary file and are skipped.
            if (QFileInfo::exists(entry.temp) && !FileSync::replace(entry.temp, entry.target))
                throw AppError(
                    QStringLiteral("无法完成上次未完成的替换：%1").arg(QDir::toNativeSeparators(entry.target)));
            FileSync::syncFolder(QFileInfo(entry.target).absolutePath());
        }
        report = QStringLiteral("已完成上次中断的文件替换。");
    } else {
        restore(entries);
        report = QStringLiteral("上次中断的文件替换无法完成，已从备份恢复原文件。");
    }
    // Removed only after finishing or restoring succeeded; a throw above leaves the journal for
    // the next start.
    QFile::remove(path);
    FileSync::syncFolder(QFileInfo(path).absolutePath());
    return report;
}

void FileSwap::removeLeftovers(const QString &dir)
{
    const QDir folder(dir);
    // Every file in that folder ending in the temporary suffix, hidden ones included; subfolders
    // are not searched.
    const QStringList names =
        folder.entryList({QLatin1Char('*') + tempSuffix()}, QDir::Files | QDir::Hidden);
    for (const QString &name : names)
        QFile::remove(folder.absoluteFilePath(name));
}
