/*
 * Reads and writes the [Database] section of an ini file as DatabaseSettings. read() fetches each
 * key through a lambda that trims the stored text and falls back to a default when that is empty,
 * then checks engine, port, SSL mode and, for a server, the database name in that order, throwing
 * a Refused AppError at the first bad one. Each message names the file, the key, the value given
 * and what is allowed, and says the database was not opened. write() stores the engine, using the
 * same engineName() text that read() accepts, and the server's five keys, then saves the file.
 */
#include "store/databasesettings.h"

#include "store/apperror.h"
#include "store/inifile.h"
#include "store/paths.h"

namespace {
const QString Section = QStringLiteral("Database");

// Refused, with no detail text, so the message alone reaches the user.
AppError badValue(const QString &iniPath, const QString &key, const QString &value,
                  const QString &allowed)
{
    return AppError(QStringLiteral("设置文件 %1 的 [Database] %2=%3 无法识别，应为 %4。"
                                   "数据库没有打开。")
                        .arg(iniPath, key, value, allowed),
                    {}, AppError::Kind::Refused);
}
} // namespace

QString DatabaseSettings::engineName(Engine engine)
{
    return engine == Engine::PostgreSQL ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
}

DatabaseSettings DatabaseSettings::read()
{
    return read(Paths::settingsFile());
}

DatabaseSettings DatabaseSettings::read(const QString &iniPath)
{
    const IniFile ini(iniPath);
    // A blank value counts as missing, so "Port=" gives the default port rather than an error.
    const auto value = [&ini](const char *key, const QString &fallback = {}) {
        const QString text = ini.value(Section, QLatin1String(key)).trimmed();
        return text.isEmpty() ? fallback : text;
    };
    DatabaseSettings settings;
    const QString engine = value("Engine", engineName(Engine::SQLite));
    // Compared without regard to case: "postgresql" and "SQLITE" are accepted; anything else
    // throws.
    if (engine.compare(engineName(Engine::SQLite), Qt::CaseInsensitive) == 0)
        settings.engine = Engine::SQLite;
    else if (engine.compare(engineName(Engine::PostgreSQL), Qt::CaseInsensitive) == 0)
        settings.engine = Engine::PostgreSQL;
    else
        throw badValue(iniPath, QStringLiteral("Engine"), engine,
                       QStringLiteral("SQLite 或 PostgreSQL"));

    ServerSettings &server = settings.server;
    server.host = value("Host");
    server.name = value("Name");
    server.user = value("User");
    const QString port = value("Port", QString::number(ServerSettings::DefaultPort));
    bool ok = false;
    // "5432x" fails toInt; "0" and "70000" parse but fall outside 1 to 65535 and throw too.
    server.port = port.toInt(&ok);
    if (!ok || server.port < 1 || server.port > 65535)
        throw badValue(iniPath, QStringLiteral("Port"), port, QStringLiteral("1 到 65535 的数"));
    server.sslMode = value("SslMode", server.sslMode).toLower();
    // The lookup uses the lowered text, while the message quotes the text as written in the file.
    if (!ServerSettings::sslModes().contains(server.sslMode))
        throw badValue(iniPath, QStringLiteral("SslMode"), value("SslMode"),
                       ServerSettings::sslModes().join(QStringLiteral("、")));
    // The port and SSL checks run whatever the engine, so a bad Port refuses even SQLite; only the
    // name is required just for PostgreSQL, and host and user may stay empty.
    if (settings.engine == Engine::PostgreSQL && server.name.isEmpty())
        throw AppError(QStringLiteral("设置文件 %1 的 [Database] 选择了 PostgreSQL，"
                                      "却没有写数据库名（Name）。数据库没有打开。")
                           .arg(iniPath),
                       {}, AppError::Kind::Refused);
    return settings;
}

void DatabaseSettings::write(const QString &iniPath) const
{
    IniFile ini(iniPath);
    ini.setValue(Section, QStringLiteral("Engine"), engineName(engine));
    ini.setValue(Section, QStringLiteral("Host"), server.host);
    ini.setValue(Section, QStringLiteral("Port"), QString::number(server.port));
    ini.setValue(Section, QStringLiteral("Name"), server.name);
    ini.setValue(Section, QStringLiteral("User"), server.user);
    ini.setValue(Section, QStringLiteral("SslMode"), server.sslMode);
    ini.save();
}
