#pragma once

#include <QString>
#include <QTemporaryDir>

// The old program's folder: DATA with the two Access fixtures, Config with a cell file.
class OldProgram
{
public:
    OldProgram();
    QString dir() const { return m_dir.path(); }
    QString path(const QString &relative) const;
    // The fixture Access file of that name (myDB.mdb or BankSQL.MDB).
    static QString fixture(const QString &name);
    static QByteArray cellFile();

private:
    QTemporaryDir m_dir;
};
