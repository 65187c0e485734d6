#include "store/datafolder.h"

#include "store/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {
const QStringList Items = {QStringLiteral("DATA"), QStringLiteral("Config"),
                           QStringLiteral("velmora.ini")};

// The copies belong to the user, writable whatever the installed templates' modes are.
bool copyFile(const QString &from, const QString &to)
{
    return QFile::copy(from, to) &&
           QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                         QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther);
}

bool copyTree(const QString &from, const QString &to)
{
    if (!QFileInfo(from).isDir())
        return copyFile(from, to);
    if (!QDir().mkpath(to))
        return false;
    const QStringList entries =
        QDir(from).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (!copyTree(from + QLatin1Char('/') + entry, to + QLatin1Char('/') + entry))
            return false;
    }
    return true;
}
} // namespace

QString DataFolder::prepare()
{
    if (Paths::mode() != Paths::Mode::Installed)
        return {};
    return fill(Paths::templatesDir(), Paths::userDataDir());
}

QString DataFolder::fill(const QString &templatesDir, const QString &targetDir)
{
    const QString target = QDir::cleanPath(targetDir);
    if (!QDir().mkpath(target))
        return QStringLiteral("无法创建数据文件夹 %1").arg(target);
    // Copies are made beside the target and renamed into place, so that a start that dies
    // half way leaves no half-filled DATA behind that would never be filled again.
    QTemporaryDir staging(target + QStringLiteral("/.filling-XXXXXX"));
    if (!staging.isValid())
        return QStringLiteral("无法写入数据文件夹 %1").arg(target);
    for (const QString &item : Items) {
        const QString source = Paths::resolveIn(templatesDir, item);
        if (!QFileInfo::exists(source) || QFileInfo::exists(Paths::resolveIn(target, item)))
            continue;
        const QString staged = staging.filePath(item);
        if (!copyTree(source, staged) || !QDir().rename(staged, target + QLatin1Char('/') + item))
            return QStringLiteral("无法从 %1 复制 %2 到数据文件夹 %3")
                .arg(QDir::cleanPath(templatesDir), item, target);
    }
    return {};
}
