#pragma once

#include <QString>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

// Builds a new SQLite file in one transaction. Made for bulk loading a temporary file: no
// rollback journal while it is written (a file cut short is thrown away, never used); the file
// is synced when the swap commits.
class SqliteFileWriter
{
public:
    explicit SqliteFileWriter(const QString &path); // replaces any file at path
    ~SqliteFileWriter();

    SqliteFileWriter(const SqliteFileWriter &) = delete;
    SqliteFileWriter &operator=(const SqliteFileWriter &) = delete;

    void exec(const QString &sql);
    void prepareInsert(const QString &sql);
    // Binds values in order: null, integers, doubles, text (empty stays empty), bytes.
    void insert(const QVariantList &values);
    void finishInserts();
    void commit(); // and close

private:
    [[noreturn]] void fail(const QString &what) const;
    QString reason(const QString &said) const;
    void close();

    QString m_path;
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_insert = nullptr;
};
