/*
 * Lays out an old program's folder in a temporary directory. DATA gets copies of the two Access
 * fixtures, and Config gets a B01Cell.ini holding the fixed bytes of cellFile().
 */
#include "oldprogram.h"

#include <QDir>
#include <QFile>
#include <QTest>

OldProgram::OldProgram()
{
    QDir root(m_dir.path());
    root.mkpath(QStringLiteral("DATA"));
    root.mkpath(QStringLiteral("Config"));
    for (const QString name : {QStringLiteral("myDB.mdb"), QStringLiteral("BankSQL.MDB")})
        QFile::copy(fixture(name), path(QStringLiteral("DATA/") + name));
    QFile cell(path(QStringLiteral("Config/B01Cell.ini")));
    if (cell.open(QIODevice::WriteOnly))
        cell.write(cellFile());
}

QString OldProgram::path(const QString &relative) const
{
    return m_dir.path() + QLatin1Char('/') + relative;
}

QString OldProgram::fixture(const QString &name)
{
    // VELMORA_ACCESS_FIXTURES is a string literal that is joined with "/" at compile time.
    return QStringLiteral(VELMORA_ACCESS_FIXTURES "/") + name;
}

QByteArray OldProgram::cellFile()
{
    return QByteArrayLiteral(
        "[\xd3\xc3\xbb\xa7\xb5\xa5\xd4\xaa\xb8\xf1]\r\n\xb1\xb8\xd7\xa2=1\r\n");
}
