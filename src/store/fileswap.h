#pragma once

#include <QList>
#include <QString>

// Replaces several files as one: the new contents are written to temporary files beside their
// targets, the originals are copied to a backup folder, a journal in DATA names the renames to
// come, and only then are the files renamed one by one. recover() at start-up finishes the
// renames of a swap that was cut short, or puts the backup back when that is no longer
// possible; so every target is either as before or as after. Not tied to any database engine.
class FileSwap
{
public:
    // root is the program folder; the journal lives in root/DATA.
    explicit FileSwap(const QString &root);
    ~FileSwap(); // an uncommitted swap removes its temporary files

    FileSwap(const FileSwap &) = delete;
    FileSwap &operator=(const FileSwap &) = delete;

    // Registers target and returns where its new content is to be written.
    QString stage(const QString &target);
    // Copies every staged target that exists to backupDir (created whole or not at all).
    // Call after staging, before commit(). Throws AppError.
    void backUp(const QString &backupDir);
    // Instead of backUp(): backupDir already holds a copy of every staged target that exists
    // (a snapshot). Throws AppError when one is missing.
    void useBackup(const QString &backupDir);
    // Syncs the temporary files, writes the journal, renames, removes the journal.
    void commit();
    void discard(); // nothing once the journal is written
    bool journaled() const { return m_journaled; }

    // Finishes or undoes a swap left by a killed process. Returns what it did (empty: nothing
    // to do). Throws AppError when neither is possible.
    static QString recover(const QString &root);
    // Temporary files left by a swap that never reached its journal: removed.
    static void removeLeftovers(const QString &dir);
    static QString journalPath(const QString &root);
    static QString tempSuffix(); // ".swap-new"

    // Where backUp() keeps a target: DATA files at the folder's top, others by their path
    // relative to root.
    static QString backupPathFor(const QString &root, const QString &backupDir,
                                 const QString &target);

private:
    struct Entry
    {
        QString temp;
        QString target;
        QString backup; // empty: the target did not exist before
        qint64 size = -1;
    };

    static void writeJournal(const QString &root, const QList<Entry> &entries);
    static QList<Entry> readJournal(const QString &path);
    static void restore(const QList<Entry> &entries);

    QString m_root;
    QList<Entry> m_entries;
    bool m_done = false;
    bool m_journaled = false;
};
