/*
 * Opens a named Qt PostgreSQL connection from ServerSettings. A failed open becomes an AppError
 * whose kind and sentence depend on the driver's message, with the password masked out. The
 * constructor registers a unique name and takes it away again if opening fails; the destructor
 * closes and removes it. openStep lets a caller replace the plain open call.
 */
#include "store/serverconnection.h"

#include <QSqlError>
#include <QUuid>

QString ServerConnection::driverName()
{
    return QStringLiteral("QPSQL");
}

bool ServerConnection::driverAvailable()
{
    return QSqlDatabase::isDriverAvailable(driverName());
}

void ServerConnection::apply(QSqlDatabase &db, const ServerSettings &server,
                             const QString &password)
{
    db.setHostName(server.host);
    db.setPort(server.port);
    db.setDatabaseName(server.name);
    db.setUserName(server.user);
    db.setPassword(password);
    db.setConnectOptions(server.connectOptions());
}

void ServerConnection::open(QSqlDatabase &db, const ServerSettings &server, const QString &password)
{
    open(db, server, password, [](QSqlDatabase &opening) { return opening.open(); });
}

void ServerConnection::open(QSqlDatabase &db, const ServerSettings &server, const QString &password,
                            const std::function<bool(QSqlDatabase &)> &openStep)
{
    // An invalid handle or a different driver is reported the same way as a missing driver.
    if (!db.isValid() || db.driverName() != driverName() || !driverAvailable())
        throw AppError(QStringLiteral("本机没有 PostgreSQL 的数据库驱动（libqt6sql6-psql），"
                                      "无法连接数据库服务器 %1。")
                           .arg(server.where()),
                       {}, AppError::Kind::Unreachable);
    apply(db, server, password);
    if (!openStep(db)) {
        const QSqlError error = db.lastError();
        // On failure the password is cleared from the connection before the error is thrown. On
        // success it stays set.
        db.setPassword({});
        throw openError(error, server, password);
    }
}

AppError ServerConnection::openError(const QSqlError &error, const ServerSettings &server,
                                     const QString &password)
{
    // The server's own message is preferred; Qt's text is used when the server gave none.
    const QString detail = scrub(
        error.databaseText().trimmed().isEmpty() ? error.text() : error.databaseText().trimmed(),
        password);
    const QString where = server.where();
    const auto says = [&detail](const char *text) {
        return detail.contains(QLatin1String(text), Qt::CaseInsensitive);
    };
    // The first match wins, so a message naming both a login failure and SSL is reported as a
    // refused login.
    if (says("password authentication failed") || says("no password supplied") ||
        says("authentication failed"))
        return AppError(QStringLiteral("数据库服务器 %1 拒绝了用户 %2 的登录：密码不对，或没有"
                                       "密码（PostgreSQL 的密码文件里没有，启动时也没有输入）。"
                                       "没有连接上数据库。")
                            .arg(where, server.user),
                        detail, AppError::Kind::LoginRefused);
    // Both phrases may appear anywhere in the message, in any case.
    if (says("database") && says("does not exist"))
        return AppError(QStringLiteral("数据库服务器上没有数据库 %1（%2）。没有连接上数据库。")
                            .arg(server.name, where),
                        detail, AppError::Kind::MissingObject);
    if (says("SSL") || says("certificate"))
        return AppError(QStringLiteral("无法与数据库服务器 %1 建立加密连接（SslMode=%2）。"
                                       "没有连接上数据库。")
                            .arg(where, server.sslMode),
                        detail, AppError::Kind::Unreachable);
    return AppError(QStringLiteral("无法连接数据库服务器 %1：服务器没有运行、地址或端口不对，"
                                   "或网络不通。没有连接上数据库。")
                        .arg(where),
                    detail, AppError::Kind::Unreachable);
}

QString ServerConnection::scrub(QString text, const QString &password)
{
    // An empty password is skipped, since it has nothing to mask.
    if (!password.isEmpty())
        text.replace(password, QStringLiteral("******"));
    return text;
}

ServerConnection::ServerConnection(const ServerSettings &server, const QString &password)
    : m_name(QStringLiteral("velmora-server-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(driverName(), m_name);
    try {
        open(db, server, password);
    } catch (...) {
        // The local handle is dropped before removeDatabase, because Qt warns while a handle to
        // the connection is still in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw;
    }
}

ServerConnection::~ServerConnection()
{
    {
        // The inner scope destroys this copy before removeDatabase runs.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase ServerConnection::database() const
{
    // false means this call never opens the connection; it returns it in whatever state it is in.
    return QSqlDatabase::database(m_name, false);
}
