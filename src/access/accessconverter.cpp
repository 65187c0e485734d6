/*
 * Converts an Access file into a new SQLite file while a reader streams wire messages to it: a
 * table message creates the table and a prepared insert, row messages go through that insert, and
 * the table-end message checks the row count and creates indexes. The writer lives only for the
 * length of run(); once it is committed and released, the written file is reopened read-only to
 * try each translated catalogue statement. Everything found is added to the caller's
 * ImportSummary. Per-table state (columns, key column, indexes, counts) is reset by beginTable, so
 * a table's index and row messages must follow its table message and come before its end message.
 */
#include "access/accessconverter.h"

#include "access/accesstypes.h"
#include "access/accesswire.h"
#include "access/oleobject.h"
#include "access/rowcountmismatch.h"
#include "access/sqlitefilewriter.h"
#include "store/apperror.h"
#include "store/jetsql.h"
#include "store/readonlystatement.h"
#include "store/tablenames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace {
const QString CatalogueTable = QStringLiteral("T_Menu");
const QString StatementColumn = QStringLiteral("F_BankSQL");
const QString EntryColumn = QStringLiteral("F_BankName");
const QString StatementLinePrefix = QStringLiteral("帐户明细_");
const QString MoneyTable = QStringLiteral("T_MoneyConfig");
} // namespace

AccessConverter::AccessConverter(const QString &source, const QString &target,
                                 ImportSummary &summary)
    : m_source(source), m_target(target), m_summary(summary)
{
}

AccessConverter::~AccessConverter() = default;

void AccessConverter::run()
{
    // The handlers reach the writer through m_writer; it is released after the commit so the file
    // is no longer held by it when checkStatements opens it.
    m_writer = std::make_unique<SqliteFileWriter>(m_target);
    AccessReader reader(m_source);
    reader.setKeepGoing(m_keepGoing);
    reader.setSilenceLimitMs(m_silenceLimitMs);
    reader.read([this](const WireMessage &message) { handle(message); });
    // Only reached when reading and every handler returned; a throw, such as a row-count mismatch
    // from endTable, skips the commit.
    m_writer->commit();
    m_writer.reset();
    checkStatements();
}

void AccessConverter::handle(const WireMessage &message)
{
    // Message kinds not listed are ignored.
    switch (message.kind) {
    case WireMessage::Kind::Query:
        m_summary.queriesSkipped.append(message.name);
        break;
    case WireMessage::Kind::Table:
        beginTable(message);
        break;
    case WireMessage::Kind::Index:
        m_indexes.append(message.index);
        break;
    case WireMessage::Kind::Row:
        addRow(message);
        break;
    case WireMessage::Kind::TableEnd:
        endTable();
        break;
    default:
        break;
    }
}

// Case-insensitive search over the current table's columns; -1 when none matches, which every
// caller checks.
int AccessConverter::columnNamed(const QString &name) const
{
    for (int i = 0; i < int(m_columns.size()); ++i) {
        if (m_columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void AccessConverter::beginTable(const WireMessage &message)
{
    m_table = message.name;
    m_columns = message.columns;
    m_indexes.clear();
    m_rows = 0;
    m_declaredRows = message.declaredRows;
    m_keyColumn = -1;
    QStringList definitions;
    for (int i = 0; i < int(m_columns.size()); ++i) {
        const AccessColumn &column = m_columns.at(i);
        // SQLite has one row key: the first AutoNumber column.
        const bool key = m_keyColumn < 0 && AccessTypes::isAutoNumber(column);
        // Only the first AutoNumber is the key: with AutoNumber columns 0 and 2, column 0 becomes
        // the key and column 2 is declared as an ordinary column.
        if (key)
            m_keyColumn = i;
        definitions << TableNames::quote(column.name) + QLatin1Char(' ') +
                           AccessTypes::declaredType(column, key);
    }
    m_writer->exec(QStringLiteral("CREATE TABLE %1 (%2)")
                       .arg(TableNames::quote(m_table), definitions.join(QStringLiteral(", "))));
    QStringList placeholders;
    QStringList names;
    for (const AccessColumn &column : std::as_const(m_columns)) {
        names << column.name;
        placeholders << QStringLiteral("?");
    }
    m_writer->prepareInsert(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(TableNames::quote(m_table), TableNames::quotedList(names),
                                     placeholders.join(QLatin1Char(','))));
    // Only in T_Menu, in any case, are the statement and entry columns looked up; elsewhere both
    // stay -1, so addRow translates nothing.
    const bool catalogue = m_table.compare(CatalogueTable, Qt::CaseInsensitive) == 0;
    m_statementColumn = catalogue ? columnNamed(StatementColumn) : -1;
    m_entryColumn = catalogue ? columnNamed(EntryColumn) : -1;
    if (m_progress)
        m_progress(m_table, 0);
}

void AccessConverter::addRow(const WireMessage &message)
{
    // m_values is reused from row to row and sized to the message's values.
    m_values.resize(message.values.size());
    for (int i = 0; i < int(m_columns.size()); ++i) {
        const AccessColumn &column = m_columns.at(i);
        const QVariant &raw = message.values.at(i);
        // Each OLE byte value counts as a picture; those OleObject reports as wrapped are counted
        // again apart.
        if (column.type == AccessWire::Ole && raw.typeId() == QMetaType::QByteArray) {
            ++m_summary.pictures;
            if (OleObject::isWrapped(raw.toByteArray()))
                ++m_summary.unwrappedPictures;
        }
        m_values[i] = AccessTypes::storedValue(column, raw);
    }
    // Only string statements are translated; the original, the translation and the row's
    // F_BankName are kept for checkStatements, and the translation is what gets stored.
    if (m_statementColumn >= 0 && m_values.at(m_statementColumn).typeId() == QMetaType::QString) {
        const QString before = m_values.at(m_statementColumn).toString();
        const QString after = JetSql::translate(before);
        const QString entry =
            m_entryColumn >= 0 ? m_values.at(m_entryColumn).toString() : QString();
        m_statements.append({entry, before, after, QString()});
        m_values[m_statementColumn] = after;
    }
    m_writer->insert(m_values);
    ++m_rows;
    // Progress every 4096 rows: a table of 10,000 rows reports 4096 and 8192 here, then 10,000
    // from endTable.
    if (m_progress && m_rows % 4096 == 0)
        m_progress(m_table, m_rows);
}

void AccessConverter::endTable()
{
    m_writer->finishInserts();
    if (m_rows != m_declaredRows) {
        const QString source = QDir::toNativeSeparators(m_source);
        // Unless row counts are forced, the conversion stops here; when forced, the table keeps
        // the rows read and the difference is listed.
        if (!m_forceRowCounts)
            throw RowCountMismatch(
                QStringLiteral(
                    "%1 的表 %2 声明有 %3 行，读出的是 %4 行：文件可能已损坏。未做任何改动。")
                    .arg(source, m_table)
                    .arg(m_declaredRows)
                    .arg(m_rows),
                {}, AppError::Kind::Damaged);
        m_summary.rowCountsForced.append(
            {QFileInfo(m_source).fileName(), m_table, m_declaredRows, m_rows});
    }
    for (const AccessIndex &index : std::as_const(m_indexes)) {
        // The AutoNumber key is the row key already.
        if (index.kind == AccessWire::PrimaryKey && index.columns == QList<int>{m_keyColumn})
            continue;
        // Index names start with the table's name; uniqueIndexName settles any clash left. Every
        // kind but a plain index becomes UNIQUE, so a two-column primary key is a unique index.
        createIndex(m_table + QLatin1Char('_') + index.name, index.columns, index.descending,
                    index.kind != AccessWire::PlainIndex);
    }
    createProgramIndexes();
    m_summary.tables.append({QFileInfo(m_source).fileName(), m_table, m_rows});
    if (m_progress)
        m_progress(m_table, m_rows);
}

// Statement lines are found by indexID and money settings by bank and account, whatever
// indexes the old file had.
void AccessConverter::createProgramIndexes()
{
    QList<int> wanted;
    if (m_table.startsWith(StatementLinePrefix, Qt::CaseInsensitive))
        wanted = {columnNamed(QStringLiteral("indexID"))};
    else if (m_table.compare(MoneyTable, Qt::CaseInsensitive) == 0)
        wanted = {columnNamed(QStringLiteral("F_BankCode")),
                  columnNamed(QStringLiteral("indexID"))};
    // Nothing to add when the table is neither kind or a wanted column is missing.
    if (wanted.isEmpty() || wanted.contains(-1))
        return;
    // An existing index whose leading columns are the wanted ones already serves: (F_BankCode,
    // indexID, X) covers the money table, (indexID, F_BankCode) does not.
    for (const AccessIndex &index : std::as_const(m_indexes)) {
        if (index.columns.mid(0, wanted.size()) == wanted)
            return;
    }
    QStringList names;
    for (const int column : wanted)
        names << m_columns.at(column).name;
    // For example a statement-line table gets an index named after it with "_indexID" added.
    createIndex(m_table + QLatin1Char('_') + names.join(QLatin1Char('_')), wanted,
                QList<bool>(wanted.size(), false), false);
}

QString AccessConverter::uniqueIndexName(const QString &name)
{
    // Names compare lowercased: if "T_ix" is taken in any case, the next tries are "T_ix_2", then
    // "T_ix_3". The name chosen is recorded so later indexes avoid it.
    QString candidate = name;
    for (int n = 2; m_indexNames.contains(candidate.toLower()); ++n)
        candidate = name + QLatin1Char('_') + QString::number(n);
    m_indexNames.insert(candidate.toLower());
    return candidate;
}

void AccessConverter::createIndex(const QString &name, const QList<int> &columns,
                                  const QList<bool> &descending, bool unique)
{
    QStringList parts;
    for (int i = 0; i < int(columns.size()); ++i) {
        parts << TableNames::quote(m_columns.at(columns.at(i)).name) +
                     (descending.value(i) ? QStringLiteral(" DESC") : QString());
    }
    // An index with no columns is not created.
    if (parts.isEmpty())
        return;
    m_writer->exec(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                       .arg(unique ? QStringLiteral("UNIQUE ") : QString(),
                            TableNames::quote(uniqueIndexName(name)), TableNames::quote(m_table),
                            parts.join(QStringLiteral(", "))));
}

// Each translated statement is run once, read-only, on the new file: what fails is listed, and
// so is what is not one statement that only reads, without running it.
void AccessConverter::checkStatements()
{
    if (m_statements.isEmpty())
        return;
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(m_target).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // Taken by copy so the error can be filled in before the statement is listed.
    for (ImportSummary::Statement statement : std::as_const(m_statements)) {
        QString refusal;
        QString error;
        sqlite3_stmt *query =
            ReadOnlyStatement::prepareOnSqlite(db, statement.after, &refusal, &error);
        // Only the first step is run: a row or the end counts as success, anything else gives
        // SQLite's message.
        if (query) {
            const int rc = sqlite3_step(query);
            if (rc != SQLITE_ROW && rc != SQLITE_DONE)
                error = QString::fromUtf8(sqlite3_errmsg(db));
        }
        sqlite3_finalize(query);
        // A refusal outranks a run error, since a refused statement yields no query to run.
        if (!refusal.isEmpty())
            statement.error = ReadOnlyStatement::refusalText() + QLatin1Char(' ') + refusal;
        else
            statement.error = error;
        if (!statement.error.isEmpty())
            m_summary.statementsFailing.append(statement);
        // A changed statement is listed whether or not it also failed.
        if (statement.before != statement.after)
            m_summary.statementsChanged.append(statement);
    }
    sqlite3_close(db);
}
