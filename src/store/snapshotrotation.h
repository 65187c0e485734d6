#pragma once

#include "store/backupsettings.h"

#include <QString>
#include <QStringList>

// Keeps the backups folder within its bounds: the newest Keep daily snapshots, and all
// snapshots together under MaxMB, removing the oldest daily ones first. Snapshots taken before
// an import or a restore, and manual ones, stay until the user deletes them; the newest daily
// one always stays.
class SnapshotRotation
{
public:
    struct Outcome
    {
        QStringList removed; // names
        QString note;        // what the user is told; empty when nothing needs saying
    };

    static Outcome apply(const QString &root, const BackupSettings &settings);
};
