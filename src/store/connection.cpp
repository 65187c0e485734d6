#include "store/connection.h"

#include "store/apperror.h"
#include "store/connectionstring.h"
#include "store/paths.h"
#include "store/sqldialect.h"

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
        throw AppError(QStringLiteral("找不到数据库文件 %1！").arg(QDir::toNativeSeparators(path)));
    const QString problem = formatProblem(path);
    if (!problem.isEmpty())
        throw AppError(problem);

    db.setDatabaseName(path);
    if (!db.open())
        throw AppError(QStringLiteral("无法打开数据库文件 %1：%2")
                           .arg(QDir::toNativeSeparators(path), db.lastError().text()));
    // SQLite reads past the header only with the first statement; a damaged file would then fail
    // there with a message that does not name it.
    bool readable = false;
    QString reason;
    {
        QSqlQuery probe(db);
        readable = probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        reason = probe.lastError().databaseText();
    }
    if (!readable) {
        db.close();
        throw AppError(QStringLiteral("数据库文件 %1 已损坏，或不是 SQLite 数据库：%2")
                           .arg(QDir::toNativeSeparators(path), reason));
    }
    try {
        SqlDialect::prepare(db);
    } catch (...) {
        db.close();
        throw;
    }
    return db;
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
