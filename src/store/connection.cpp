#include "store/connection.h"

#include "store/apperror.h"
#include "store/connectionstring.h"
#include "store/paths.h"
#include "store/sqldialect.h"
#include "store/storefault.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace {
QHash<QString, QString> &connectionStrings()
{
    static QHash<QString, QString> strings;
    return strings;
}

int g_busyTimeoutMs = Connection::DefaultBusyTimeoutMs;
const QString ReadOnlyOption = QStringLiteral("QSQLITE_OPEN_READONLY");
} // namespace

QString Connection::accountsName()
{
    return QStringLiteral("AccountsConnection");
}

QString Connection::catalogueName()
{
    return QStringLiteral("CatalogueConnection");
}

void Connection::create(const QString &name)
{
    if (!QSqlDatabase::contains(name))
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
}

void Connection::configure(const QString &name, const QString &connectionString)
{
    create(name);
    QSqlDatabase db = QSqlDatabase::database(name, false);
    db.close();
    connectionStrings().insert(name, connectionString);
}

QSqlDatabase Connection::open(const QString &name)
{
    QSqlDatabase db = QSqlDatabase::database(name, false);
    if (!db.isValid())
        throw AppError(QStringLiteral("数据库连接 %1 不存在！").arg(name));
    if (db.isOpen())
        return db;

    const QString source = ConnectionString::dataSource(connectionStrings().value(name));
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
    if (!db.open())
        throw StoreFault::fromSql(db.lastError(), path);
    // SQLite reads past the header only with the first statement; a damaged file would then fail
    // there with a message that does not name it.
    bool readable = false;
    QSqlError reason;
    {
        QSqlQuery probe(db);
        readable = probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        reason = probe.lastError();
    }
    if (!readable) {
        db.close();
        AppError error = StoreFault::fromSql(reason, path);
        if (error.kind() == AppError::Kind::Busy)
            throw error;
        throw AppError(StoreFault::damagedText(path), error.detail(), AppError::Kind::Damaged);
    }
    try {
        SqlDialect::prepare(db);
    } catch (...) {
        db.close();
        throw;
    }
    return db;
}

bool Connection::isReadOnly(const QString &name)
{
    return open(name).connectOptions().contains(ReadOnlyOption);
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
    connectionStrings().remove(name);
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
