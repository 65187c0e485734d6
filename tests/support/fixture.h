#pragma once

#include <QString>
#include <QTemporaryDir>

// A throw-away program folder: DATA/ databases built from SQL, Config/, the settings file.
// Points Paths at itself and configures both connections while it lives.
class Fixture
{
public:
    Fixture();
    ~Fixture();

    QString dir() const; // ends in '/'
    QString path(const QString &relative) const;

    void writeAccounts(const QString &sql);  // DATA/myDB.mdb
    void writeCatalogue(const QString &sql); // DATA/BankSQL.MDB
    void writeFile(const QString &relative, const QByteArray &bytes);
    // Configures AccountsConnection and CatalogueConnection on the fixture's files.
    void connect();

    static void runScript(const QString &databasePath, const QString &sql);

private:
    QTemporaryDir m_dir;
};
