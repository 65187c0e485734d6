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
    // Configures AccountsConnection and CatalogueConnection on the fixture's files. With
    // VELMORA_TEST_ENGINE=PostgreSQL: on a new database of the test server instead, which gets a
    // copy of the files as they are now (ServerCopy), and [Database] in velmora.ini naming it:
    // what a test writes into the files after connect() does not reach the server.
    void connect();
    // The server database connect() made; empty on SQLite.
    QString serverDatabase() const { return m_serverDatabase; }
    static bool onServer(); // VELMORA_TEST_ENGINE=PostgreSQL

    static void runScript(const QString &databasePath, const QString &sql);

private:
    void copyToServer();
    void dropServerDatabase();

    QTemporaryDir m_dir;
    QString m_serverDatabase;
};
