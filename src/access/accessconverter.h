#pragma once

#include "access/accessreader.h"
#include "access/accesstable.h"
#include "access/importsummary.h"

#include <QSet>
#include <QString>
#include <functional>
#include <memory>

class SqliteFileWriter;

// Converts one Access file into a new SQLite file in the program's layout: every user table
// with its rows, keys and indexes, the indexes the program relies on, and the catalogue's
// bank-list statements translated and tried once.
class AccessConverter
{
public:
    using Progress = std::function<void(const QString &table, qint64 rows)>;

    AccessConverter(const QString &source, const QString &target, ImportSummary &summary);
    ~AccessConverter();

    void setKeepGoing(AccessReader::KeepGoing keepGoing) { m_keepGoing = std::move(keepGoing); }
    void setProgress(Progress progress) { m_progress = std::move(progress); }
    void setSilenceLimitMs(int ms) { m_silenceLimitMs = ms; }
    // Takes a table whose rows read differ from the rows it declares, and lists it; else such a
    // table ends the run with RowCountMismatch.
    void setForceRowCounts(bool force) { m_forceRowCounts = force; }
    // Throws AppError (damaged source, write failure), RowCountMismatch or ImportCancelled.
    void run();

private:
    void handle(const WireMessage &message);
    void beginTable(const WireMessage &message);
    void addRow(const WireMessage &message);
    void endTable();
    void createIndex(const QString &name, const QList<int> &columns, const QList<bool> &descending,
                     bool unique);
    void createProgramIndexes();
    QString uniqueIndexName(const QString &name);
    int columnNamed(const QString &name) const;
    void checkStatements();

    QString m_source;
    QString m_target;
    ImportSummary &m_summary;
    AccessReader::KeepGoing m_keepGoing;
    Progress m_progress;
    int m_silenceLimitMs = 60000;
    bool m_forceRowCounts = false;
    std::unique_ptr<SqliteFileWriter> m_writer;

    // The table being converted.
    QString m_table;
    QList<AccessColumn> m_columns;
    QList<AccessIndex> m_indexes;
    int m_keyColumn = -1; // the AutoNumber column that became the row key
    int m_statementColumn = -1;
    int m_entryColumn = -1;
    int m_pictureColumn = -1;
    qint64 m_rows = 0;
    qint64 m_declaredRows = 0;
    QVariantList m_values;
    QSet<QString> m_indexNames; // lower case: SQLite compares them so
    QList<ImportSummary::Statement> m_statements;
};
