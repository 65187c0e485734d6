/*
 * Builds a throw-away program folder for tests and points the store at it. The constructor makes
 * DATA and sets Paths to the temporary folder. writeAccounts and writeCatalogue fill the two
 * SQLite files through runScript. connect() then configures both named connections, first copying
 * the files into a new server database when the server engine is requested. The destructor
 * releases both connections, drops that database and resets Paths.
 */
#include "fixture.h"

#include "store/apperror.h"
#include "store/connection.h"
#include "store/connectionstring.h"
#include "store/databasesettings.h"
#include "store/paths.h"
#include "store/servercopy.h"
#include "testserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

Fixture::Fixture()
{
    QDir(m_dir.path()).mkpath(QStringLiteral("DATA"));
    Paths::setBaseDir(m_dir.path());
}

Fixture::~Fixture()
{
    Connection::release(Connection::accountsName());
    Connection::release(Connection::catalogueName());
    dropServerDatabase();
    Paths::resetBaseDir();
}

bool Fixture::onServer()
{
    return TestServer::requested();
}

QString Fixture::dir() const
{
    return m_dir.path() + QLatin1Char('/');
}

QString Fixture::path(const QString &relative) const
{
    return dir() + relative;
}

void Fixture::writeAccounts(const QString &sql)
{
    runScript(path(QStringLiteral("DATA/myDB.mdb")), sql);
}

void Fixture::writeCatalogue(const QString &sql)
{
    runScript(path(QStringLiteral("DATA/BankSQL.MDB")), sql);
}

void Fixture::writeFile(const QString &relative, const QByteArray &bytes)
{
    const QString target = path(relative);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile file(target);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

void Fixture::connect()
{
    if (onServer())
        copyToServer();
    Connection::configure(Connection::accountsName(),
                          ConnectionString::build(dir(), QStringLiteral("DATA\\mydb.MDB"), {}));
    Connection::configure(Connection::catalogueName(),
                          ConnectionString::build(dir(), QStringLiteral("DATA\\BankSQL.MDB"), {}));
}

void Fixture::copyToServer()
{
    // A second connect() starts over: the old connections and the previous server database go
    // before a new database is created.
    Connection::release(Connection::accountsName());
    Connection::release(Connection::catalogueName());
    dropServerDatabase();
    m_serverDatabase = TestServer::createDatabase();
    const auto file = [this](const char *relative) {
        const QString name = path(QLatin1String(relative));
        // A file not written yet becomes an empty name, which ServerCopy receives for that
        // database.
        return QFileInfo::exists(name) ? name : QString();
    };
    DatabaseSettings settings;
    settings.engine = DatabaseSettings::Engine::PostgreSQL;
    settings.server = TestServer::settings(m_serverDatabase);
    try {
        ServerCopy(file("DATA/myDB.mdb"), file("DATA/BankSQL.MDB")).run(settings.server, {});
        // The settings file is written only after the copy has succeeded, so it never names a
        // server database that is still empty.
        settings.write(Paths::settingsFile());
    } catch (const AppError &error) {
        // qFatal ends the test program at once rather than letting the test run against a
        // half-made database.
        qFatal("fixture copy to the server failed: %s (%s)", qPrintable(error.text()),
               qPrintable(error.detail()));
    }
}

void Fixture::dropServerDatabase()
{
    // Empty on SQLite or after an earlier drop, and cleared afterwards, so calls from both
    // copyToServer and the destructor drop each database only once.
    if (!m_serverDatabase.isEmpty())
        TestServer::dropDatabase(m_serverDatabase);
    m_serverDatabase.clear();
}

void Fixture::runScript(const QString &databasePath, const QString &sql)
{
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(databasePath);
        if (!db.open())
            qFatal("cannot open fixture database %s", qPrintable(databasePath));
        QSqlQuery query(db);
        // One statement per ';' at a line end keeps fixtures simple to write.
        const QStringList statements = sql.split(QRegularExpression(QStringLiteral(";\\s*\\n")));
        for (const QString &statement : statements) {
            // The split leaves an empty piece after the last ';' and for blank text, and these are
            // skipped. For example, "A;\nB;\n" splits into A, B and "".
            if (statement.trimmed().isEmpty())
                continue;
            if (!query.exec(statement))
                qFatal("fixture statement failed: %s\n%s", qPrintable(query.lastError().text()),
                       qPrintable(statement));
        }
    }
    // Called after the block so that db and query, which still hold the connection, are destroyed
    // first.
    QSqlDatabase::removeDatabase(name);
}
