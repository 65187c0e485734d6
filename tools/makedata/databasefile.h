#pragma once

#include <QSqlDatabase>
#include <QString>

// A database file built under a temporary name beside its final one. Only commit() puts it in
// place, so a failed build leaves no half-filled file for the program to open.
class DatabaseFile
{
public:
    explicit DatabaseFile(const QString &target);
    ~DatabaseFile();
    DatabaseFile(const DatabaseFile &) = delete;
    DatabaseFile &operator=(const DatabaseFile &) = delete;

    QSqlDatabase database() const;
    void commit();

private:
    void close();

    QString m_target;
    QString m_temporary;
    QString m_connection;
    bool m_committed = false;
};
