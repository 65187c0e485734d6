/*
 * Reads the Keep and MaxMB values of the [Backup] section; a value that does not parse as a whole
 * number above zero falls back to its default. Keep is also capped at 100000, so it fits in an
 * int.
 */
#include "store/backupsettings.h"

#include "store/inifile.h"
#include "store/paths.h"

namespace {
qint64 positive(const IniFile &ini, const QString &key, qint64 fallback)
{
    bool ok = false;
    const qint64 value = ini.value(QStringLiteral("Backup"), key).trimmed().toLongLong(&ok);
    return ok && value > 0 ? value : fallback;
}
} // namespace

BackupSettings BackupSettings::read(const QString &iniPath)
{
    const IniFile ini(iniPath);
    BackupSettings settings;
    settings.keep = int(qMin<qint64>(positive(ini, QStringLiteral("Keep"), DefaultKeep), 100000));
    settings.maxMB = positive(ini, QStringLiteral("MaxMB"), DefaultMaxMB);
    return settings;
}

BackupSettings BackupSettings::read()
{
    return read(Paths::settingsFile());
}
