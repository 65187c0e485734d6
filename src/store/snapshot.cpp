/*
 * Describes snapshot folders, whose names join a local-time stamp and a kind token, and whose
 * snapshot.info file of key=value lines holds the exact UTC time and the bank and account counts.
 * folderName builds a name; read parses one back and fills in the rest from the info file and the
 * folder's size on disk; writeInfo writes that file. One table maps each kind to its name token
 * and display label and is searched in both directions.
 */
#include "store/snapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

namespace {
const QString StampFormat = QStringLiteral("yyyyMMdd-HHmmss");

struct KindName
{
    Snapshot::Kind kind;
    const char *token;
    const char *label;
};
// The tokens contain no '-', which read relies on when it splits folder names.
const KindName KindNames[] = {
    {Snapshot::Kind::Daily, "daily", "每日"},
    {Snapshot::Kind::BeforeImport, "import", "导入前"},
    {Snapshot::Kind::BeforeRestore, "restore", "恢复前"},
    {Snapshot::Kind::Manual, "manual", "手动"},
};

// Only the first 4096 bytes are read; each line splits at its first '=', lines with no key before
// it are skipped, and a repeated key keeps its last value.
QHash<QString, QString> readInfo(const QString &path)
{
    QHash<QString, QString> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return values;
    const QList<QByteArray> lines = file.read(4096).split('\n');
    for (const QByteArray &line : lines) {
        const qsizetype at = line.indexOf('=');
        if (at > 0)
            values.insert(QString::fromUtf8(line.left(at)), QString::fromUtf8(line.mid(at + 1)));
    }
    return values;
}

// Counts hidden entries and recurses into subfolders, summing file sizes in bytes.
qint64 folderSize(const QString &folder)
{
    qint64 size = 0;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &entry : entries)
        size += entry.isDir() ? folderSize(entry.absoluteFilePath()) : entry.size();
    return size;
}
} // namespace

QString Snapshot::kindToken(Kind kind)
{
    for (const KindName &name : KindNames) {
        if (name.kind == kind)
            return QString::fromLatin1(name.token);
    }
    // Empty when the kind is not in the table.
    return {};
}

QString Snapshot::kindLabel(Kind kind)
{
    for (const KindName &name : KindNames) {
        if (name.kind == kind)
            return QString::fromUtf8(name.label);
    }
    return {};
}

bool Snapshot::kindFromToken(const QString &token, Kind *kind)
{
    for (const KindName &name : KindNames) {
        if (token == QLatin1String(name.token)) {
            *kind = name.kind;
            return true;
        }
    }
    return false;
}

QString Snapshot::localTimeText() const
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString Snapshot::isoTimeText() const
{
    const QDateTime local = time.toLocalTime();
    // Re-expressed at a fixed offset equal to the local one, so the ISO text ends with that
    // offset, e.g. +08:00.
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
}

QString Snapshot::filePath(const QString &fileName) const
{
    return QDir(path).absoluteFilePath(fileName);
}

QString Snapshot::infoFileName()
{
    return QStringLiteral("snapshot.info");
}

QString Snapshot::folderName(const QDateTime &time, Kind kind)
{
    // The stamp's own '-' plus this separator give the three dash-separated parts that read
    // expects.
    return time.toLocalTime().toString(StampFormat) + QLatin1Char('-') + kindToken(kind);
}

bool Snapshot::read(const QString &folder, Snapshot *snapshot)
{
    const QFileInfo info(folder);
    const QString name = info.fileName();
    // <stamp>-<kind>, and -<n> when two were taken in one second.
    const QStringList parts = name.split(QLatin1Char('-'));
    Snapshot read;
    // Folders with fewer than three or more than four parts, or an unknown kind token, are not
    // snapshots; the fourth part's value is not checked.
    if (!info.isDir() || parts.size() < 3 || parts.size() > 4 ||
        !kindFromToken(parts.at(2), &read.kind))
        return false;
    // Parsed as local time to the second; this value stands only when the description has no valid
    // time.
    read.time = QDateTime::fromString(parts.at(0) + QLatin1Char('-') + parts.at(1), StampFormat);
    if (!read.time.isValid())
        return false;
    read.name = name;
    read.path = info.absoluteFilePath();
    const QHash<QString, QString> values = readInfo(read.filePath(infoFileName()));
    // The name has the local time to the second; the description has it exactly, in UTC.
    const QDateTime exact =
        QDateTime::fromString(values.value(QStringLiteral("time")), Qt::ISODateWithMs);
    // Either way the stored time is UTC.
    read.time = exact.isValid() ? exact.toUTC() : read.time.toUTC();
    bool ok = false;
    // A missing or non-numeric count becomes -1, unknown.
    read.banks = values.value(QStringLiteral("banks")).toLongLong(&ok);
    if (!ok)
        read.banks = -1;
    read.accounts = values.value(QStringLiteral("accounts")).toLongLong(&ok);
    if (!ok)
        read.accounts = -1;
    // Each read walks the whole folder to get its size.
    read.size = folderSize(read.path);
    *snapshot = read;
    return true;
}

void Snapshot::writeInfo(const QString &folder, const QDateTime &time, qint64 banks,
                         qint64 accounts)
{
    // Time in UTC with milliseconds, then the two counts, one per line, in the form read parses
    // back with ISODateWithMs.
    const QByteArray text = "time=" + time.toUTC().toString(Qt::ISODateWithMs).toUtf8() +
                            "\nbanks=" + QByteArray::number(banks) +
                            "\naccounts=" + QByteArray::number(accounts) + '\n';
    QSaveFile file(QDir(folder).absoluteFilePath(infoFileName()));
    // QSaveFile replaces the file only on commit, so a failed open or short write leaves any
    // earlier description as it was.
    if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size())
        file.commit();
}
