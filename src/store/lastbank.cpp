/*
 * Reads and stores the last bank used, choosing the store by the driver of the catalogue
 * connection. On a server it uses the clerk's own INI file through QSettings, one group per user
 * and server. Otherwise it uses the catalogue's last-bank table through DataSet and the dialect's
 * statements. read() turns any AppError into Unreadable, and remember() reads first to choose
 * between an update and an insert.
 */
#include "store/lastbank.h"

#include "store/connection.h"
#include "store/databasesettings.h"
#include "store/dataset.h"
#include "store/paths.h"
#include "store/serverconnection.h"
#include "store/sqldialect.h"
#include "store/statements.h"

#include <QSettings>
#include <QSqlDatabase>
#include <QUrl>

namespace {
const QString NameKey = QStringLiteral("F_BankName");
const QString CodeKey = QStringLiteral("F_BankCode");

// One entry per server database and user: a clerk working on two servers keeps two banks.
QString serverGroup()
{
    const ServerSettings server = DatabaseSettings::read().server;
    // Percent-encoding escapes a '/' in the user or address, so it cannot split the group name
    // into nested QSettings groups.
    return QString::fromLatin1(
        QUrl::toPercentEncoding(server.user + QLatin1Char('@') + server.where()));
}
} // namespace

QString LastBank::clerkFile()
{
    return Paths::userSettingsDir() + QStringLiteral("lastbank.ini");
}

bool LastBank::onServer()
{
    // The false looks the connection up without opening it; a connection that does not exist has
    // an empty driver name and counts as local.
    return QSqlDatabase::database(Connection::catalogueName(), false).driverName() ==
           ServerConnection::driverName();
}

std::optional<Bank> LastBank::read()
{
    try {
        if (onServer())
            return readClerk();
        DataSet lastBank(Connection::catalogueName());
        lastBank.open(Statements::selectLastBank(SqlDialect::of(Connection::catalogueName())));
        if (lastBank.isEmpty())
            return std::nullopt;
        return Bank{lastBank.text(NameKey), lastBank.text(CodeKey)};
    } catch (const AppError &error) {
        // The text, detail and kind are kept, so remember(), which calls read(), also reports a
        // failed read as Unreadable.
        throw Unreadable(error.text(), error.detail(), error.kind());
    }
}

void LastBank::remember(const QString &name, const QString &code)
{
    if (onServer()) {
        rememberClerk({name, code});
        return;
    }
    // The read decides between update and insert, because an update of an empty table would change
    // no row.
    const bool stored = read().has_value();
    const SqlDialect &dialect = SqlDialect::of(Connection::catalogueName());
    DataSet(Connection::catalogueName())
        .execute(stored ? Statements::updateLastBank(dialect, name, code)
                        : Statements::insertLastBank(dialect, name, code));
}

std::optional<Bank> LastBank::readClerk()
{
    QSettings settings(clerkFile(), QSettings::IniFormat);
    settings.beginGroup(serverGroup());
    // Only the code decides presence: an entry with a name but no code reads as none.
    if (!settings.contains(CodeKey))
        return std::nullopt;
    return Bank{settings.value(NameKey).toString(), settings.value(CodeKey).toString()};
}

void LastBank::rememberClerk(const Bank &bank)
{
    QSettings settings(clerkFile(), QSettings::IniFormat);
    settings.beginGroup(serverGroup());
    settings.setValue(NameKey, bank.name);
    settings.setValue(CodeKey, bank.code);
    settings.endGroup();
    // sync() writes the file now, so status() can turn a failed write into an AppError here.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw AppError(QStringLiteral("无法把最近使用的银行写入 %1。").arg(clerkFile()));
}
