/*
 * Works out where the program's files are. exeDir() gives the base folder: a folder set for tests,
 * or else the executable's. mode() picks Portable or Installed from what lies beside that folder,
 * and dataDir() follows the mode. Every named file goes through resolve(), which joins it to
 * dataDir() and matches each part against the folder's real entries without regard to letter case.
 */
#include "store/paths.h"

#include "store/bankcode.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
// Empty means no override, so exeDir() asks the application each time; setBaseDir() stores it
// cleaned and ending in '/'.
QString g_baseDir;

// Adds '/' only when it is missing, so callers can append a file name directly.
QString withSlash(QString dir)
{
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}
} // namespace

QString Paths::exeDir()
{
    if (!g_baseDir.isEmpty())
        return g_baseDir;
    return withSlash(QCoreApplication::applicationDirPath());
}

void Paths::setBaseDir(const QString &dir)
{
    g_baseDir = withSlash(QDir::cleanPath(dir));
}

void Paths::resetBaseDir()
{
    g_baseDir.clear();
}

const QString Paths::AppId = QStringLiteral("io.github.velmora.Velmora");

Paths::Mode Paths::mode()
{
    const QString exe = exeDir();
    // A DATA folder beside the executable makes the mode Portable even when the templates exist
    // too; with neither, the mode is still Portable.
    if (QFileInfo(resolveIn(exe, QStringLiteral("DATA"))).isDir())
        return Mode::Portable;
    return QFileInfo(templatesDir()).isDir() ? Mode::Installed : Mode::Portable;
}

QString Paths::dataDir()
{
    return mode() == Mode::Installed ? userDataDir() : exeDir();
}

QString Paths::userDataDir()
{
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                     QLatin1Char('/') + AppId);
}

QString Paths::templatesDir()
{
    return withSlash(QDir::cleanPath(exeDir() + QStringLiteral("../share/velmora/templates")));
}

QString Paths::userSettingsDir()
{
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                     QLatin1Char('/') + AppId);
}

QString Paths::accountsDatabase()
{
    return resolve(QStringLiteral("DATA\\myDB.mdb"));
}

QString Paths::catalogueDatabase()
{
    return resolve(QStringLiteral("DATA\\BankSQL.MDB"));
}

QString Paths::configDir()
{
    return withSlash(resolve(QStringLiteral("Config")));
}

QString Paths::settingsFile()
{
    return resolve(QStringLiteral("velmora.ini"));
}

QString Paths::cellFile(const QString &bankCode)
{
    BankCode::check(bankCode);
    return resolve(QStringLiteral("Config\\") + bankCode + QStringLiteral("Cell.ini"));
}

QString Paths::layoutFile(const QString &bankCode)
{
    BankCode::check(bankCode);
    return resolve(QStringLiteral("Config\\") + bankCode + QStringLiteral("BasicInfo.ini"));
}

QString Paths::resolve(const QString &relativeName)
{
    return resolveIn(dataDir(), relativeName);
}

QString Paths::resolveIn(const QString &dir, const QString &relativeName)
{
    QString normalized = relativeName;
    normalized.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // SkipEmptyParts drops leading, doubled and trailing separators, so '\DATA\\x' gives the parts
    // DATA and x and always joins under dir.
    const QStringList parts = normalized.split(QLatin1Char('/'), Qt::SkipEmptyParts);

    QString current = withSlash(dir);
    bool existing = true;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QString part = parts.at(i);
        if (existing) {
            QDir d(current);
            // An exact spelling that exists is kept without listing the folder. Otherwise the
            // first entry equal to the part ignoring case is taken; if there is none, this part
            // and every later one keep their spelling. Example: 'data\mydb.mdb' in a folder
            // holding DATA/myDB.mdb gives <dir>DATA/myDB.mdb.
            if (!QFileInfo::exists(current + part)) {
                const QStringList entries = d.entryList(QDir::AllEntries | QDir::Hidden |
                                                        QDir::System | QDir::NoDotAndDotDot);
                auto it = std::find_if(entries.begin(), entries.end(), [&](const QString &e) {
                    return e.compare(part, Qt::CaseInsensitive) == 0;
                });
                if (it != entries.end())
                    part = *it;
                else
                    existing = false;
            }
        }
        current += part;
        // No '/' follows the last part, so a folder comes back bare; configDir() adds the slash
        // itself.
        if (i + 1 < parts.size())
            current += QLatin1Char('/');
    }
    return current;
}
