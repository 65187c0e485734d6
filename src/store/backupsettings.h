#pragma once

#include <QString>

// The [Backup] section of velmora.ini: how many daily snapshots are kept (Keep=) and how much
// room all snapshots together may take (MaxMB=).
class BackupSettings
{
public:
    static constexpr int DefaultKeep = 10;
    static constexpr int DefaultMaxMB = 2048;

    int keep = DefaultKeep;
    qint64 maxMB = DefaultMaxMB;

    // A value that is missing or not a positive number counts as its default.
    static BackupSettings read(const QString &iniPath);
    static BackupSettings read(); // velmora.ini in the data folder
};
