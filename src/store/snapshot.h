#pragma once

#include <QDateTime>
#include <QString>

// One snapshot of the local database files: a folder of its own under backups/, named
// <yyyyMMdd-HHmmss>-<kind>, holding the files and a small description (snapshot.info).
class Snapshot
{
public:
    enum class Kind
    {
        Daily,
        BeforeImport,
        BeforeRestore,
        Manual
    };

    QString name;
    QString path;   // the folder
    QDateTime time; // when it was taken, UTC
    Kind kind = Kind::Manual;
    qint64 size = 0;   // bytes of every file in the folder
    qint64 banks = -1; // account tables; -1 when not known
    qint64 accounts = -1;

    static QString kindToken(Kind kind); // daily, import, restore, manual (part of the name)
    static QString kindLabel(Kind kind); // 每日, 导入前, 恢复前, 手动
    static bool kindFromToken(const QString &token, Kind *kind);
    // Daily snapshots are rotated; the others stay until the user deletes them.
    bool isRotated() const { return kind == Kind::Daily; }
    QString localTimeText() const; // for the windows
    QString isoTimeText() const;   // ISO 8601 with the local offset, for the command line
    QString filePath(const QString &fileName) const;

    // Reads the folder: time and kind from its name, counts from its description when there.
    // False when the folder is not a snapshot.
    static bool read(const QString &folder, Snapshot *snapshot);
    // Writes the description into folder (before the folder gets its final name).
    static void writeInfo(const QString &folder, const QDateTime &time, qint64 banks,
                          qint64 accounts);
    static QString infoFileName(); // snapshot.info
    static QString folderName(const QDateTime &time, Kind kind);
};
