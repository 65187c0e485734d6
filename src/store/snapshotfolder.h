#pragma once

#include "store/snapshot.h"

#include <QList>
#include <QString>

// The backups/ folder beside DATA and the snapshots in it. A snapshot is made under
// <name>.partial and gets its name only when it is whole and checked; what a killed program
// left under a .partial name is removed.
class SnapshotFolder
{
public:
    explicit SnapshotFolder(const QString &root); // the folder holding DATA

    QString path() const; // <root>/backups
    // Empty when snapshots can be written here, else why not (for the status bar).
    QString writeProblem() const;
    QList<Snapshot> list() const; // newest first
    // Throws AppError naming the snapshot when there is none of that name.
    Snapshot find(const QString &name) const;
    // A name no snapshot has yet, for a snapshot taken at time.
    QString newName(const QDateTime &time, Snapshot::Kind kind) const;
    QString partialPath(const QString &name) const;
    QString finalPath(const QString &name) const;
    // Gives the synced and checked partial folder its name. Throws AppError.
    Snapshot publish(const QString &name) const;
    void removeLeftovers() const;
    // Throws AppError when the folder cannot be removed.
    void remove(const Snapshot &snapshot) const;

    static QString partialSuffix(); // ".partial"

private:
    QString m_root;
};
