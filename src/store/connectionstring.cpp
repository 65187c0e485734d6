/*
 * Builds and takes apart connection strings laid out as prefix, folder, file name, fixed options,
 * password. build() and the two Rest functions always put the password last, after the options,
 * and part() relies on that layout: it walks "key=value" parts separated by ';', but lets Data
 * Source run up to the options marker and the password run to the end of the string. A ';' in the
 * folder, or ';' and '=' in the password, therefore survive the round trip. dataSource() and
 * password() are part() with their key.
 */
#include "store/connectionstring.h"

#include <QStringList>

namespace {
const char AccountsFile[] = "DATA\\mydb.MDB";
const char CatalogueFile[] = "DATA\\BankSQL.MDB";
const char Options[] = ";Persist Security Info=False;Jet OLEDB:Database Password=";
} // namespace

QString ConnectionString::providerPrefix()
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=");
}

QString ConnectionString::accountsRest(const QString &password)
{
    return QLatin1String(AccountsFile) + QLatin1String(Options) + password;
}

QString ConnectionString::catalogueRest(const QString &password)
{
    return QLatin1String(CatalogueFile) + QLatin1String(Options) + password;
}

QString ConnectionString::build(const QString &exeDir, const QString &relativeName,
                                const QString &password)
{
    // No separator is added between exeDir and relativeName; exeDir must bring its own.
    return providerPrefix() + exeDir + relativeName + QLatin1String(Options) + password;
}

namespace {
// The executable's folder may hold ';': the file name runs to the options we put after it.
qsizetype endOfValue(const QString &connectionString, const QString &key, qsizetype eq)
{
    if (key.compare(QLatin1String("Data Source"), Qt::CaseInsensitive) == 0) {
        // For "Data Source=C:\a;b\DATA\x.MDB;Persist Security Info=False;...", the value ends at
        // ";Persist", giving "C:\a;b\DATA\x.MDB" instead of stopping at "C:\a". Without the
        // marker, the next ';' ends it.
        const qsizetype options = connectionString.indexOf(QLatin1String(";Persist Security Info="),
                                                           eq + 1, Qt::CaseInsensitive);
        if (options >= 0)
            return options;
    }
    return connectionString.indexOf(QLatin1Char(';'), eq + 1);
}
} // namespace

QString ConnectionString::part(const QString &connectionString, const QString &name)
{
    // The password is the last part and may itself hold ';' or '=': it runs to the end.
    const QString passwordKey = QStringLiteral("Jet OLEDB:Database Password");
    qsizetype pos = 0;
    while (pos <= connectionString.size()) {
        const qsizetype eq = connectionString.indexOf(QLatin1Char('='), pos);
        if (eq < 0)
            break;
        // The key is everything from pos to the next '=', trimmed, so spaces around keys do not
        // matter.
        const QString key = connectionString.mid(pos, eq - pos).trimmed();
        const bool runsToEnd = key.compare(passwordKey, Qt::CaseInsensitive) == 0;
        qsizetype end = runsToEnd ? connectionString.size() : endOfValue(connectionString, key, eq);
        // A value with no ';' after it is the last part and runs to the end.
        if (end < 0)
            end = connectionString.size();
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return connectionString.mid(eq + 1, end - eq - 1);
        // Skips the ';'. After a value that ran to the end, pos passes size() and the loop ends.
        pos = end + 1;
    }
    return {};
}

QString ConnectionString::dataSource(const QString &connectionString)
{
    return part(connectionString, QStringLiteral("Data Source"));
}

QString ConnectionString::password(const QString &connectionString)
{
    return part(connectionString, QStringLiteral("Jet OLEDB:Database Password"));
}
