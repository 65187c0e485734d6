/*
 * Builds an SQLite file as target.part on a connection named after the target, and only commit()
 * renames it to the target. close() removes that connection, and both commit() and the destructor
 * call it before touching the file. Without a commit, the destructor deletes the part file.
 */
#include "databasefile.h"

#include "builderror.h"

#include <QFile>
#include <QSqlError>

DatabaseFile::DatabaseFile(const QString &target)
    : m_target(target), m_temporary(target + QStringLiteral(".part")),
      m_connection(QStringLiteral("makedata:") + target)
{
    // A .part file left by an earlier build is removed, so every build starts from an empty file.
    QFile::remove(m_temporary);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_temporary);
    if (!db.open())
        throw BuildError(QStringLiteral("%1: %2").arg(m_temporary, db.lastError().text()));
}

DatabaseFile::~DatabaseFile()
{
    close();
    if (!m_committed)
        QFile::remove(m_temporary);
}

QSqlDatabase DatabaseFile::database() const
{
    // Passing false returns the connection without trying to open it again.
    return QSqlDatabase::database(m_connection, false);
}

void DatabaseFile::commit()
{
    close();
    // The old target is removed first because QFile::rename does not overwrite an existing file.
    if (QFile::exists(m_target) && !QFile::remove(m_target))
        throw BuildError(QStringLiteral("%1: cannot replace the old file").arg(m_target));
    if (!QFile::rename(m_temporary, m_target))
        throw BuildError(QStringLiteral("%1: cannot rename %2").arg(m_target, m_temporary));
    m_committed = true;
}

void DatabaseFile::close()
{
    if (!QSqlDatabase::contains(m_connection))
        return;
    database().close();
    QSqlDatabase::removeDatabase(m_connection);
}
