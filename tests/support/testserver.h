#pragma once

#include "store/serversettings.h"

#include <QString>

// The PostgreSQL cluster of a test run (scripts/pg-cluster, started by ctest's pgcluster
// fixture), for tests run with VELMORA_TEST_ENGINE=PostgreSQL. Where it is comes from
// VELMORA_TEST_PG_HOST/_PORT/_USER, or else from the file VELMORA_TEST_PG_ENV names; the password
// from the client's own password file (PGPASSFILE).
//
// A test program asked to run on a server that is not there ends before its first test: skipped
// (exit code 77) or, under CI=true, failed.
class TestServer
{
public:
    static bool requested();
    // Empty when the cluster's whereabouts are known, else why not.
    static QString unavailableReason();
    static ServerSettings settings(const QString &database);

    // A new empty database with a name of its own; dropped again by drop().
    static QString createDatabase();
    static void dropDatabase(const QString &database);
};
