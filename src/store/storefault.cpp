#include "store/storefault.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QStorageInfo>
#include <cerrno>
#ifdef Q_OS_UNIX
#include <sys/statvfs.h>
#endif

namespace {
// SQLite's primary result codes; the driver reports them (or extended ones) as native codes.
enum SqliteCode
{
    Busy = 5,
    Locked = 6,
    ReadOnly = 8,
    Corrupt = 11,
    Full = 13,
    CantOpen = 14,
    TooBig = 18,
    Constraint = 19,
    Mismatch = 20,
    NotADatabase = 26,
};

// A server reports SQLSTATEs: five characters, where SQLite's codes have four digits at most.
bool isSqlState(const QString &code)
{
    return code.size() == 5;
}

AppError::Kind serverKind(const QString &state)
{
    using Kind = AppError::Kind;
    const QStringView errorClass = QStringView(state).left(2);
    if (state == u"53100")
        return Kind::DiskFull;
    if (state == u"25006") // the server takes no writes (a standby)
        return Kind::ReadOnly;
    // Given up for another clerk's transaction (a serialization failure, a deadlock): the same
    // work run again may well succeed.
    if (state == u"40001" || state == u"40P01")
        return Kind::Conflict;
    // Another clerk's lock was in the way for too long.
    if (state == u"55P03" || state == u"55006")
        return Kind::Busy;
    if (state == u"42P01" || state == u"42703")
        return Kind::MissingObject;
    // Constraints, values out of range or of the wrong type, and a trigger refusing the change.
    if (errorClass == u"23" || errorClass == u"22" || state == u"P0001")
        return Kind::Refused;
    if (errorClass == u"08" || errorClass == u"57")
        return Kind::Unreachable;
    return Kind::Other;
}

// The name in a server's 'relation "x" does not exist' or 'column "x" ... does not exist'.
QString serverObject(const QString &driverText, const QString &what)
{
    const QString start = what + QStringLiteral(" \"");
    const qsizetype at = driverText.indexOf(start);
    if (at < 0)
        return {};
    const qsizetype from = at + start.size();
    const qsizetype end = driverText.indexOf(QLatin1Char('"'), from);
    return end < 0 ? QString() : driverText.mid(from, end - from);
}

int primaryCode(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xff) : -1;
}

QString nativeName(const QString &file)
{
    return QDir::toNativeSeparators(file);
}
} // namespace

QString StoreFault::diskFullText()
{
    return QStringLiteral("磁盘空间不足，未能保存。数据没有改变。");
}

QString StoreFault::readOnlyText()
{
    return QStringLiteral("数据文件是只读的，不能保存修改。");
}

QString StoreFault::busyText()
{
    return QStringLiteral("数据库正被其他程序使用，请稍后再试。数据没有改变。");
}

QString StoreFault::missingFileText(const QString &file)
{
    return QStringLiteral("找不到数据文件：%1").arg(nativeName(file));
}

QString StoreFault::damagedText(const QString &file)
{
    return QStringLiteral(
               "数据文件已损坏或不是数据库：%1\n可以在主窗口的“备份与恢复”中恢复一个备份。")
        .arg(nativeName(file));
}

QString StoreFault::missingTableText(const QString &table)
{
    return QStringLiteral("找不到表 %1。").arg(table);
}

QString StoreFault::missingColumnText(const QString &column)
{
    return QStringLiteral("找不到列 %1。").arg(column);
}

QString StoreFault::refusedText()
{
    return QStringLiteral("数据库拒绝了这个值。数据没有改变。");
}

QString StoreFault::otherText()
{
    return QStringLiteral("数据库操作没有完成。数据没有改变。");
}

QString StoreFault::conflictText()
{
    return QStringLiteral("另一台电脑同时在修改这些记录，操作没有完成。数据没有改变，请再试一次。");
}

AppError::Kind StoreFault::kindOf(const QSqlError &error)
{
    using Kind = AppError::Kind;
    if (isSqlState(error.nativeErrorCode()))
        return serverKind(error.nativeErrorCode());
    const QString text = error.databaseText();
    switch (primaryCode(error)) {
    case Full:
        return Kind::DiskFull;
    case ReadOnly:
        return Kind::ReadOnly;
    case Busy:
    case Locked:
        return Kind::Busy;
    case Corrupt:
    case NotADatabase:
        return Kind::Damaged;
    case CantOpen:
        return Kind::MissingFile;
    case Constraint:
    case Mismatch:
    case TooBig:
        return Kind::Refused;
    default:
        break;
    }
    // Errors in the statement itself come as SQLITE_ERROR; only the text tells them apart.
    if (text.startsWith(QLatin1String("no such table:")) ||
        text.startsWith(QLatin1String("no such column:")) ||
        text.contains(QLatin1String(" has no column named ")))
        return Kind::MissingObject;
    return Kind::Other;
}

QString StoreFault::objectOf(const QString &driverText, const QString &prefix)
{
    const qsizetype at = driverText.indexOf(prefix);
    return at < 0 ? QString() : driverText.mid(at + prefix.size()).trimmed();
}

AppError StoreFault::fromSql(const QSqlError &error, const QString &file)
{
    using Kind = AppError::Kind;
    const QString detail = error.text().trimmed();
    Kind kind = kindOf(error);
    QString text;
    switch (kind) {
    case Kind::DiskFull:
        text = diskFullText();
        break;
    case Kind::ReadOnly:
        text = readOnlyText();
        break;
    case Kind::Busy:
        text = busyText();
        break;
    case Kind::Damaged:
        text = damagedText(file);
        break;
    case Kind::MissingFile:
        // The database was open: what cannot be opened is the journal beside it.
        if (!file.isEmpty() && QFileInfo::exists(file) && !isWritable(file)) {
            kind = Kind::ReadOnly;
            text = readOnlyText();
        } else {
            text = missingFileText(file);
        }
        break;
    case Kind::MissingObject: {
        const QString base = error.databaseText();
        QString name = objectOf(base, QStringLiteral("no such table:"));
        if (name.isEmpty() && error.nativeErrorCode() == u"42P01")
            name = serverObject(base, QStringLiteral("relation"));
        if (!name.isEmpty()) {
            text = missingTableText(name);
            break;
        }
        name = objectOf(base, QStringLiteral("no such column:"));
        if (name.isEmpty())
            name = objectOf(base, QStringLiteral(" has no column named "));
        if (name.isEmpty())
            name = serverObject(base, QStringLiteral("column"));
        text = missingColumnText(name);
        break;
    }
    case Kind::Refused:
        text = refusedText();
        break;
    case Kind::Conflict:
        text = conflictText();
        break;
    case Kind::Unreachable:
    case Kind::LoginRefused:
    case Kind::ChangedElsewhere:
    case Kind::DeletedElsewhere:
    case Kind::Other:
        text = otherText();
        break;
    }
    return AppError(text, detail, kind);
}

AppError StoreFault::fromFileWrite(const QString &path, const QString &errorString,
                                   const QString &otherText)
{
    using Kind = AppError::Kind;
    const QFileInfo info(path);
    QStorageInfo volume(info.absolutePath());
    if (errorString.contains(qt_error_string(ENOSPC)) ||
        (volume.isValid() && !volume.isReadOnly() && volume.bytesAvailable() == 0))
        return AppError(diskFullText(), errorString, Kind::DiskFull);
    if (errorString.contains(qt_error_string(EROFS)) ||
        errorString.contains(qt_error_string(EACCES)) || (volume.isValid() && volume.isReadOnly()))
        return AppError(readOnlyText(), errorString, Kind::ReadOnly);
    return AppError(otherText, errorString);
}

QString StoreFault::writeReason(const QString &path, const QString &errorString)
{
    // The folder may not have been made: ask the nearest one that is there.
    QString folder = QFileInfo(path).absolutePath();
    while (!QFileInfo(folder).isDir() && QFileInfo(folder).absolutePath() != folder)
        folder = QFileInfo(folder).absolutePath();
    const QStorageInfo volume(folder);
    if (errorString.contains(qt_error_string(ENOSPC)) ||
        (volume.isValid() && !volume.isReadOnly() && volume.bytesAvailable() == 0))
        return QStringLiteral("磁盘已满");
    if (errorString.contains(qt_error_string(EROFS)) ||
        !isWritable(QDir(folder).filePath(QStringLiteral("x"))))
        return QStringLiteral("文件夹 %1 是只读的").arg(QDir::toNativeSeparators(folder));
    return errorString.isEmpty() ? QStringLiteral("系统没有说明原因") : errorString;
}

bool StoreFault::isWritable(const QString &file)
{
    const QFileInfo info(file);
    const QFileInfo folder(info.absolutePath());
    if (!folder.isWritable())
        return false;
    if (info.exists() && !info.isWritable())
        return false;
        // Root passes the permission bits, but not a read-only mount. One call asks the mount the
        // folder lies on; finding it by name would read the whole mount table at every open.
#ifdef Q_OS_UNIX
    struct statvfs volume = {};
    if (::statvfs(QFile::encodeName(info.absolutePath()).constData(), &volume) == 0)
        return !(volume.f_flag & ST_RDONLY);
    return true;
#else
    const QStorageInfo volume(info.absolutePath());
    return !(volume.isValid() && volume.isReadOnly());
#endif
}
