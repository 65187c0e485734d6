#include "store/connection.h"

#include "store/apperror.h"
#include "store/calldispatcher.h"
#include "store/connectionhandle.h"
#include "store/connectionstring.h"
#include "store/databasesettings.h"
#include "store/historystore.h"
#include "store/paths.h"
#include "store/querycall.h"
#include "store/serverconnection.h"
#include "store/serverpassword.h"
#include "store/sqldialect.h"
#include "store/storefault.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <optional>

namespace {
// What configure() decided for a connection name.
struct Setup
{
    QString connectionString;
    bool onServer = false;
    ServerSettings server;
    std::optional<AppError> problem; // a velmora.ini that could not be read
    bool roleReadsOnly = false;      // the server's role may not write the schema's tables
};

QHash<QString, Setup> &setups()
{
    static QHash<QString, Setup> all;
    return all;
}

int g_busyTimeoutMs = Connection::DefaultBusyTimeoutMs;
const QString ReadOnlyOption = QStringLiteral("QSQLITE_OPEN_READONLY");
const QString FileDriver = QStringLiteral("QSQLITE");

// The named connection with the driver asked for, made anew when it had the other one.
void useDriver(const QString &name, const QString &driver)
{
    if (QSqlDatabase::contains(name)) {
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
            if (db.driverName() == driver)
                return;
        }
        QSqlDatabase::removeDatabase(name);
    }
    QSqlDatabase::addDatabase(driver, name);
}

// An open connection with the engine's session settings, or closed again when they fail.
QSqlDatabase prepared(QSqlDatabase &db)
{
    try {
        SqlDialect::prepare(db);
    } catch (...) {
        db.close();
        throw;
    }
    return db;
}

// The catalogue's pictures, several megabytes a category, are read in one pass each time a
// category is shown: SQLite's default cache of 2 MB never holds them until the next read, and
// filling it cost the catalogue's first show most of its time. A quarter of a megabyte keeps the
// small lookups (last bank, bank lists) cached.
void keepPageCacheSmall(QSqlDatabase &db)
{
    QSqlQuery pragma(db);
    pragma.exec(QStringLiteral("PRAGMA cache_size = -256"));
}

QString schemaCountSql()
{
    return QStringLiteral("SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname IN "
                          "('accounts', 'catalogue')");
}
} // namespace

QString Connection::accountsName()
{
    return QStringLiteral("AccountsConnection");
}

QString Connection::catalogueName()
{
    return QStringLiteral("CatalogueConnection");
}

QString Connection::schemaFor(const QString &name)
{
    return name == catalogueName() ? QStringLiteral("catalogue") : QStringLiteral("accounts");
}

void Connection::create(const QString &name)
{
    if (!QSqlDatabase::contains(name))
        QSqlDatabase::addDatabase(FileDriver, name);
}

void Connection::configure(const QString &name, const QString &connectionString)
{
    Setup setup;
    setup.connectionString = connectionString;
    try {
        const DatabaseSettings settings = DatabaseSettings::read();
        setup.onServer = settings.engine == DatabaseSettings::Engine::PostgreSQL;
        setup.server = settings.server;
    } catch (const AppError &error) {
        setup.problem = error;
    }
    useDriver(name, setup.onServer ? ServerConnection::driverName() : FileDriver);
    setups().insert(name, setup);
}

QString Connection::connectionString(const QString &name)
{
    return setups().value(name).connectionString;
}

QSqlDatabase Connection::open(const QString &name)
{
    QSqlDatabase db = QSqlDatabase::database(name, false);
    if (db.isOpen() && !ConnectionHandle::isBroken(db))
        return db;
    // The worker may still hold it: nothing is closed or opened while a call waits.
    CallDispatcher::instance().refuseWhileWaiting();
    // A connection lost is opened anew, once for each thing the user does.
    if (db.isOpen())
        db.close();
    const Setup setup = setups().value(name);
    if (setup.problem)
        throw *setup.problem;
    // Without the server's driver the connection is there but invalid: that is what to say.
    if (setup.onServer && QSqlDatabase::contains(name))
        return openOnServer(db, setup.server, schemaFor(name));
    if (!db.isValid())
        throw AppError(QStringLiteral("数据库连接 %1 不存在！").arg(name));

    const QString source = ConnectionString::dataSource(setup.connectionString);
    const QString path = Paths::resolveIn(QStringLiteral("/"), source);
    // Opening a missing file would create an empty database in its place.
    if (source.isEmpty() || !QFileInfo(path).isFile())
        throw AppError(StoreFault::missingFileText(path), {}, AppError::Kind::MissingFile);
    const QString problem = formatProblem(path);
    if (!problem.isEmpty())
        throw AppError(problem, {}, AppError::Kind::Damaged);

    db.setDatabaseName(path);
    // Another program may hold the file for a moment: wait a little rather than fail at once.
    // A file we may not write is opened for reading, so that every write says so plainly.
    QStringList options{QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(g_busyTimeoutMs)};
    if (!StoreFault::isWritable(path))
        options << ReadOnlyOption;
    db.setConnectOptions(options.join(QLatin1Char(';')));
    if (!openThroughDispatcher(db, name))
        throw StoreFault::fromSql(db.lastError(), path);
    ConnectionHandle::installLockWait(db, g_busyTimeoutMs);
    // SQLite reads past the header only with the first statement; a damaged file would then fail
    // there with a message that does not name it.
    bool readable = false;
    QSqlError reason;
    {
        QSqlQuery probe(db);
        readable = QueryCall::exec(probe, db, QStringLiteral("SELECT count(*) FROM sqlite_master"));
        reason = probe.lastError();
    }
    if (!readable) {
        db.close();
        AppError error = StoreFault::fromSql(reason, path);
        if (error.kind() == AppError::Kind::Busy)
            throw error;
        throw AppError(StoreFault::damagedText(path), error.detail(), AppError::Kind::Damaged);
    }
    if (name == catalogueName())
        keepPageCacheSmall(db);
    prepared(db);
    try {
        HistoryStore::attachToFile(db, QFileInfo(path).absolutePath(),
                                   options.contains(ReadOnlyOption));
    } catch (...) {
        db.close();
        throw;
    }
    return db;
}

bool Connection::isReadOnly(const QString &name)
{
    return open(name).connectOptions().contains(ReadOnlyOption) ||
           setups().value(name).roleReadsOnly;
}

bool Connection::openThroughDispatcher(QSqlDatabase &db, const QString &name)
{
    try {
        return QueryCall::open(db);
    } catch (const AppError &error) {
        // The attempt left behind goes on with the connection it holds: this name gets another.
        if (error.kind() == AppError::Kind::Cancelled) {
            const QString driver = db.driverName();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            QSqlDatabase::addDatabase(driver, name);
        }
        throw;
    }
}

void Connection::setBusyTimeout(int milliseconds)
{
    g_busyTimeoutMs = milliseconds;
}

int Connection::busyTimeout()
{
    return g_busyTimeoutMs;
}

void Connection::release(const QString &name)
{
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
    setups().remove(name);
}

QSqlDatabase Connection::openOnServer(QSqlDatabase &db, const ServerSettings &server,
                                      const QString &schema)
{
    const QString password = ServerPassword::value();
    const QString name = db.connectionName();
    ServerConnection::open(db, server, password, [&name](QSqlDatabase &opening) {
        return openThroughDispatcher(opening, name);
    });
    // Statements name tables unqualified, as on the files: each connection looks in its schema.
    // A role that may write none of its tables opens it for reading, as a read-only file does.
    bool found = false;
    bool writable = false;
    QString detail;
    {
        QSqlQuery query(db);
        found = QueryCall::prepare(query, db,
                                   QStringLiteral("SELECT count(*), coalesce(bool_or("
                                                  "has_table_privilege(format('%I.%I', "
                                                  "schemaname, tablename), "
                                                  "'INSERT,UPDATE,DELETE')), false) "
                                                  "FROM pg_catalog.pg_tables "
                                                  "WHERE schemaname = ?")) &&
                (query.addBindValue(schema), QueryCall::exec(query, db)) && query.next() &&
                query.value(0).toLongLong() > 0;
        writable = found && query.value(1).toBool();
        found = found && QueryCall::exec(query, db, QStringLiteral("SET search_path TO ") + schema);
        detail = ServerConnection::scrub(query.lastError().text(), password);
    }
    if (setups().contains(name))
        setups()[name].roleReadsOnly = !writable;
    if (!found) {
        db.close();
        const QString what = schema == QStringLiteral("catalogue") ? QStringLiteral("银行目录")
                                                                   : QStringLiteral("帐户");
        throw AppError(QStringLiteral("服务器数据库 %1 里没有%2的表（模式 %3 是空的或不存在），"
                                      "请先把本机的记录复制到服务器。没有打开数据库。")
                           .arg(server.where(), what, schema),
                       detail, AppError::Kind::MissingObject);
    }
    prepared(db);
    HistoryStore::prepareOnServer(db);
    return db;
}

Connection::TestAnswer Connection::test(const ServerSettings &server, const QString &password)
{
    TestAnswer answer;
    try {
        ServerConnection connection(server, password);
        QSqlQuery query(connection.database());
        QString version;
        if (query.exec(QStringLiteral("SHOW server_version")) && query.next())
            version = query.value(0).toString();
        int versionNumber = 0;
        if (query.exec(QStringLiteral("SHOW server_version_num")) && query.next())
            versionNumber = query.value(0).toInt();
        // The oldest server the program is tried on; older ones fail in odd places later.
        if (versionNumber > 0 && versionNumber < 130000) {
            answer.text =
                QStringLiteral("%1 上的 PostgreSQL 是 %2 版，本程序需要 13 或更新的版本。")
                    .arg(server.where(), version);
            return answer;
        }
        if (query.exec(schemaCountSql()) && query.next())
            answer.tables = query.value(0).toInt();
        answer.ok = true;
        answer.text =
            QStringLiteral("连接成功：%1 上的 PostgreSQL %2。").arg(server.where(), version);
        if (answer.tables == 0)
            answer.text += QStringLiteral("数据库是空的，可以把本机的记录复制过去。");
        else if (answer.tables > 0)
            answer.text += QStringLiteral("数据库里已有 %1 张表。").arg(answer.tables);
    } catch (const AppError &error) {
        answer.text = error.text();
        answer.detail = error.detail();
    }
    return answer;
}

QString Connection::formatProblem(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("无法读取数据库文件 %1：%2").arg(path, file.errorString());
    const QByteArray head = file.read(32);
    if (head.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return {};
    const QByteArray jet = head.mid(4, 15);
    if (jet == "Standard Jet DB" || jet == "Standard ACE DB")
        return QStringLiteral(
                   "数据库文件 %1 是 Access 格式，本程序只能读取 SQLite 格式的数据库文件，"
                   "请先转换。")
            .arg(path);
    if (head.isEmpty())
        return QStringLiteral("数据库文件 %1 是空文件，不是数据库。").arg(path);
    return QStringLiteral("数据库文件 %1 不是 SQLite 数据库（格式无法识别）。").arg(path);
}
