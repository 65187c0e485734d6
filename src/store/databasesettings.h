#pragma once

#include "store/serversettings.h"

#include <QString>

// The [Database] section of velmora.ini: which engine holds the records and, for a server, where
// it is. SQLite (the two files in DATA) when the section says nothing.
class DatabaseSettings
{
public:
    enum class Engine
    {
        SQLite,
        PostgreSQL
    };

    Engine engine = Engine::SQLite;
    ServerSettings server;

    // Throws AppError for an engine, port or encryption mode the program does not know, naming
    // the key and the file.
    static DatabaseSettings read(const QString &iniPath);
    static DatabaseSettings read(); // velmora.ini in the data folder
    // Writes the engine and the server's keys; other keys (the files' password) stay as they are.
    void write(const QString &iniPath) const;

    static QString engineName(Engine engine);
};
