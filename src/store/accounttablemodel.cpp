/*
 * Serves one table's rows to views by key. m_keys holds row keys in display order, read in steps
 * from the event loop in storage order or whole when sorted. Rows come a page at a time into a
 * cache that drops the least recently used page. Edits to one row gather in m_pending and are
 * posted before any other row is edited or the list is sorted, filtered, reloaded or changed. A
 * post locks the row, compares it with m_read, writes, records history and emits posted with an
 * undo step; writeBlock does this for many rows at once.
 */
#include "store/accounttablemodel.h"

#include "store/apperror.h"
#include "store/boundquery.h"
#include "store/changehistory.h"
#include "store/columnfacts.h"
#include "store/connection.h"
#include "store/decimaltext.h"
#include "store/sqldialect.h"
#include "store/statements.h"
#include "store/storedvalue.h"
#include "store/storefault.h"
#include "store/tablenames.h"
#include "store/transaction.h"

#include <QDateTime>
#include <QLocale>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <limits>
#include <optional>

namespace {
// ISO form first ("2024-03-01T10:00:00"), then the same with a space. An invalid QDateTime when
// neither fits.
QDateTime parseDateTime(const QString &text)
{
    QDateTime parsed = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return parsed;
}
} // namespace

AccountTableModel::AccountTableModel(QString connectionName, QObject *parent)
    : QAbstractTableModel(parent), m_connection(std::move(connectionName))
{
    // Single-shot and restarted after each step, so key steps never overlap and each waits for the
    // event loop.
    m_keyTimer.setSingleShot(true);
    connect(&m_keyTimer, &QTimer::timeout, this, &AccountTableModel::readKeyStep);
    m_retryTimer.setSingleShot(true);
    // Fires once, RetryUnreadableMs after the first unreadable page; later failures meanwhile do
    // not restart it.
    m_retryTimer.setInterval(RetryUnreadableMs);
    connect(&m_retryTimer, &QTimer::timeout, this, &AccountTableModel::retryUnreadable);
}

void AccountTableModel::open(const QString &table, const RowFilter &filter)
{
    // Read before beginResetModel, so a table whose columns cannot be read throws with the model
    // unchanged.
    QList<Field> fields = readFields(table);
    const QSqlDatabase db = Connection::open(m_connection);
    const SqlDialect &dialect = SqlDialect::of(db);
    const QString rowKey = dialect.rowKey(db, table);

    beginResetModel();
    m_table = table;
    m_dialect = &dialect;
    m_rowKey = rowKey;
    m_filter = filter;
    m_fields = std::move(fields);
    m_sortColumn = -1;
    m_sortOrder = Qt::AscendingOrder;
    m_pendingRow = -1;
    m_pending.clear();
    m_read.clear();
    clearCache();
    m_keyTimer.stop();
    try {
        // The first screens show at once; the rest of the keys follow from the event loop.
        m_keys = readKeysAfter(std::numeric_limits<qint64>::min(), m_firstKeys);
        // Fewer keys than asked means the table ended there: with m_firstKeys at 50, 30 keys read
        // is the whole list.
        m_keysComplete = m_keys.size() < m_firstKeys;
    } catch (...) {
        m_table.clear();
        m_rowKey.clear();
        m_filter = {};
        m_fields.clear();
        m_keys.clear();
        m_keysComplete = true;
        endResetModel();
        throw;
    }
    endResetModel();
    // A zero interval runs the next step once pending events, the first paint among them, are
    // handled.
    if (!m_keysComplete)
        m_keyTimer.start(0);
}

void AccountTableModel::setFilterValue(const QVariant &value)
{
    if (!isOpen())
        return;
    // A pending edit is saved while its row still has the place the old filter gave it.
    post();
    const QVariant old = m_filter.value;
    m_filter.value = value;
    QList<qint64> keys;
    try {
        // Sorted lists are read whole; in storage order only the first screens are read, and the
        // rest follows in steps.
        keys = m_sortColumn >= 0 ? readKeys(m_sortColumn, m_sortOrder)
                                 : readKeysAfter(std::numeric_limits<qint64>::min(), m_firstKeys);
    } catch (...) {
        // Restored so the filter kept matches the rows still shown.
        m_filter.value = old;
        throw;
    }
    replaceKeys(keys, m_sortColumn >= 0 || keys.size() < m_firstKeys);
}

// Every row goes and the new ones come, rather than a reset, which would also reset the columns
// of the views (their order, widths and hiding).
void AccountTableModel::replaceKeys(const QList<qint64> &keys, bool complete)
{
    m_keyTimer.stop();
    // Rows are removed only when there are some; an empty range would be invalid.
    if (!m_keys.isEmpty()) {
        beginRemoveRows({}, 0, recordCount() - 1);
        m_keys.clear();
        clearCache();
        endRemoveRows();
    }
    // Also cleared when the list was already empty, so no page of the old filter survives.
    clearCache();
    // Marked complete so appendKeys emits no keysCompleted for this first batch; the real state is
    // set right after.
    m_keysComplete = true;
    appendKeys(keys, true);
    m_keysComplete = complete;
    // The rows shown first are painted before the steps start.
    if (!complete)
        m_keyTimer.start(FirstStepDelay);
}

void AccountTableModel::reload()
{
    if (!isOpen())
        return;
    post();
    // The whole list is read in the current order, so stepping stops for good.
    const QList<qint64> keys = readKeys(m_sortColumn, m_sortOrder);
    clearCache();
    m_keyTimer.stop();
    m_keysComplete = true;
    // Rows keep their places rather than resetting the model: a reset would also reset the
    // columns of the views (their order, widths and hiding).
    const int oldCount = recordCount();
    const int newCount = int(keys.size());
    // From 100 rows to 120: rows 100 to 119 are inserted and rows 0 to 99 marked changed.
    if (newCount > oldCount) {
        beginInsertRows({}, oldCount, newCount - 1);
        m_keys = keys;
        endInsertRows();
    } else if (newCount < oldCount) {
        beginRemoveRows({}, newCount, oldCount - 1);
        m_keys = keys;
        endRemoveRows();
    } else {
        m_keys = keys;
    }
    if (newCount > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(qMin(oldCount, newCount) - 1, columnCount() - 1));
}

QList<AccountTableModel::Field> AccountTableModel::readFields(const QString &table) const
{
    // The list statement itself, for its error when the table cannot be read.
    const int count =
        BoundQuery::run(m_connection, Statements::accountFields(table)).record().count();
    QList<Field> fields;
    for (const ColumnFact &column : ColumnFacts::read(m_connection, table)) {
        // Hidden columns of virtual tables are not part of SELECT *; generated ones are.
        if (!column.hidden)
            fields.append({column.name, FieldKinds::fromDeclaredType(column.declaredType),
                           column.declaredType});
    }
    // Rows are read by position, field i from result column i + 1, so the two counts must agree.
    if (fields.size() != count)
        throw AppError(QStringLiteral("无法读取表 %1 的列。").arg(table));
    return fields;
}

QList<qint64> AccountTableModel::readKeys(int sortColumn, Qt::SortOrder order) const
{
    // An empty order field gives storage order, i.e. key order.
    const QString orderField = sortColumn >= 0 ? fieldName(sortColumn) : QString();
    QSqlQuery query = BoundQuery::run(
        m_connection, Statements::accountKeys(*m_dialect, m_table, m_rowKey, orderField,
                                              order == Qt::DescendingOrder, m_filter));
    QList<qint64> keys;
    while (query.next())
        keys.append(query.value(0).toLongLong());
    // next() also stops on an error, so a read cut short is not taken for the end of the table.
    if (query.lastError().isValid())
        throw StoreFault::fromSql(query.lastError());
    return keys;
}

QList<qint64> AccountTableModel::readKeysAfter(qint64 key, int count) const
{
    QSqlQuery query =
        BoundQuery::run(m_connection, Statements::accountKeysAfter(*m_dialect, m_table, m_rowKey,
                                                                   key, count, m_filter));
    QList<qint64> keys;
    // completeKeys passes 0 and takes whatever comes back as the rest of the list.
    if (count > 0)
        keys.reserve(count);
    while (query.next())
        keys.append(query.value(0).toLongLong());
    if (query.lastError().isValid())
        throw AppError(query.lastError().text());
    return keys;
}

void AccountTableModel::appendKeys(const QList<qint64> &keys, bool complete)
{
    if (!keys.isEmpty()) {
        const int count = recordCount();
        beginInsertRows({}, count, count + int(keys.size()) - 1);
        m_keys.append(keys);
        endInsertRows();
    }
    // keysCompleted is emitted once, on the step that finishes the list.
    if (complete && !m_keysComplete) {
        m_keysComplete = true;
        m_keyTimer.stop();
        emit keysCompleted();
    }
}

// Only ever in storage order: a sorted list is read whole.
void AccountTableModel::readKeyStep()
{
    // An empty list has no last key to continue after.
    if (m_keysComplete || m_keys.isEmpty())
        return;
    QList<qint64> keys;
    try {
        keys = readKeysAfter(m_keys.last(), m_keyStep);
    } catch (const AppError &error) {
        // Tried again by whatever needs the whole list, which can report it.
        m_lastError = error.text();
        return;
    }
    // Fewer than m_keyStep keys means the table ended.
    appendKeys(keys, keys.size() < m_keyStep);
    if (!m_keysComplete)
        m_keyTimer.start(0);
}

void AccountTableModel::completeKeys()
{
    if (m_keysComplete)
        return;
    // All remaining keys in one query; unlike a step, an error here propagates to the caller.
    appendKeys(readKeysAfter(m_keys.last(), 0), true);
}

void AccountTableModel::setKeySteps(int first, int step)
{
    // At least 1 each, so every step reads something and the fewer-than-asked test can mark the
    // end.
    m_firstKeys = qMax(1, first);
    m_keyStep = qMax(1, step);
}

bool AccountTableModel::canFetchMore(const QModelIndex &parent) const
{
    // Views call fetchMore as they scroll near the end, reading a step ahead of the timer.
    return !parent.isValid() && !m_keysComplete;
}

void AccountTableModel::fetchMore(const QModelIndex &parent)
{
    if (!parent.isValid())
        readKeyStep();
}

int AccountTableModel::insertKey(qint64 key)
{
    if (!isOpen())
        return -1;
    post();
    // The whole list is read first, so a key not yet loaded is not inserted twice.
    completeKeys();
    int row = loadedRowOfKey(key);
    if (row >= 0)
        return row;
    if (m_sortColumn >= 0) {
        // Its place in the sort order is the database's to say.
        reload();
        return loadedRowOfKey(key);
    }
    // Keys are ascending in storage order: with keys 3, 7, 9, key 8 goes in at row 2.
    row = int(std::lower_bound(m_keys.cbegin(), m_keys.cend(), key) - m_keys.cbegin());
    // The new row alone is read, so that its page need not be read again.
    std::optional<Row> added;
    try {
        // An empty row means the key is not in the table, and the row is then inserted without
        // values.
        const Page rows = readRows({key});
        if (!rows.first().isEmpty())
            added = rows.first();
    } catch (const AppError &) {
        // Its page is read when shown, and reports then.
    }
    beginInsertRows({}, row, row);
    m_keys.insert(row, key);
    // Kept pages shift instead of being read again; the new row's own page takes its values when
    // they were read.
    shiftPages(row, +1, added ? &*added : nullptr);
    endInsertRows();
    return row;
}

void AccountTableModel::removeKeys(const QList<qint64> &keys)
{
    if (!isOpen())
        return;
    post();
    // A key not read yet needs nothing: its row is gone before the list reaches it.
    QList<int> rows;
    for (qint64 key : keys) {
        const int row = loadedRowOfKey(key);
        if (row >= 0)
            rows << row;
    }
    // Highest row first, so each removal leaves the rows still to go where they were; unique drops
    // a key given twice.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : rows) {
        beginRemoveRows({}, row, row);
        m_keys.removeAt(row);
        shiftPages(row, -1, nullptr);
        endRemoveRows();
    }
}

// A row came in at `row` (step +1; `inserted` holds its values when they were read) or went
// from there (step -1): the kept pages from there on take their rows from their neighbours
// instead of being read again. A page that would need a row nobody keeps goes.
void AccountTableModel::shiftPages(int row, int step, const Row *inserted)
{
    // With pages of 100 rows, row 250 is offset 50 of page 2; pages before it keep their rows.
    const int first = row / PageSize;
    QList<int> pages;
    for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it) {
        if (it.key() >= first)
            pages << it.key();
    }
    // Each page takes from its neighbour before the neighbour changes.
    if (step > 0)
        std::sort(pages.begin(), pages.end(), std::greater<int>());
    else
        std::sort(pages.begin(), pages.end());
    for (int page : pages) {
        Page &rows = m_pages[page];
        bool whole = true;
        if (page == first) {
            const int offset = row % PageSize;
            if (step > 0 && inserted && offset <= rows.size())
                rows.insert(offset, *inserted);
            else if (step < 0 && offset < rows.size())
                rows.removeAt(offset);
            else
                whole = false;
        } else if (step > 0) {
            const auto before = m_pages.constFind(page - 1);
            // Only a full page's last row is the one pushed onto this page.
            if (before != m_pages.constEnd() && before->size() == PageSize)
                rows.prepend(before->last());
            else
                whole = false;
        } else if (!rows.isEmpty()) {
            // Its first row moved onto the page before it.
            rows.removeFirst();
        } else {
            whole = false;
        }
        // Each page refills its end from the next page's first row, if that page is kept.
        if (step < 0) {
            const auto after = m_pages.constFind(page + 1);
            if (after != m_pages.constEnd() && !after->isEmpty())
                rows.append(after->first());
        }
        // An insert grew the page by one row.
        if (rows.size() > PageSize)
            rows.removeLast(); // now the next page's first row
        // A page holds PageSize rows, or fewer for the last: with pages of 100 and 250 keys, page
        // 2 holds 50. A page of the wrong size goes and is read again when shown.
        const int expected = qMin<qsizetype>(PageSize, m_keys.size() - qsizetype(page) * PageSize);
        if (!whole || expected <= 0 || rows.size() != expected) {
            m_pages.remove(page);
            // Kept in step with m_pages, so eviction never picks a page that is not cached.
            m_recentPages.removeOne(page);
        }
    }
}

QStringList AccountTableModel::fieldNames() const
{
    QStringList names;
    for (const Field &field : m_fields)
        names << field.name;
    return names;
}

QString AccountTableModel::fieldName(int column) const
{
    return column >= 0 && column < m_fields.size() ? m_fields.at(column).name : QString();
}

FieldKind AccountTableModel::fieldKind(int column) const
{
    return column >= 0 && column < m_fields.size() ? m_fields.at(column).kind : FieldKind::Other;
}

QString AccountTableModel::declaredType(int column) const
{
    return column >= 0 && column < m_fields.size() ? m_fields.at(column).declaredType : QString();
}

int AccountTableModel::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        // Without regard to case; -1 when no field has the name.
        if (m_fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

qint64 AccountTableModel::keyAt(int row) const
{
    return row >= 0 && row < m_keys.size() ? m_keys.at(row) : -1;
}

int AccountTableModel::loadedRowOfKey(qint64 key) const
{
    // A sorted list is searched end to end; storage order is searched by halving.
    if (m_sortColumn >= 0)
        return int(m_keys.indexOf(key));
    // Storage order is key order.
    const auto it = std::lower_bound(m_keys.cbegin(), m_keys.cend(), key);
    return it != m_keys.cend() && *it == key ? int(it - m_keys.cbegin()) : -1;
}

int AccountTableModel::rowOfKey(qint64 key)
{
    const int row = loadedRowOfKey(key);
    if (row >= 0 || m_keysComplete)
        return row;
    // May read every remaining key before giving up with -1.
    completeKeys();
    return loadedRowOfKey(key);
}

QVariant AccountTableModel::value(int row, int column) const
{
    if (column < 0 || column >= m_fields.size())
        return {};
    // The row being edited shows its pending values over the cached ones.
    if (row == m_pendingRow && m_pending.contains(column))
        return m_pending.value(column);
    const Row *values = cachedRow(row);
    return values ? values->value(column) : QVariant();
}

QString AccountTableModel::text(int row, const QString &field) const
{
    return value(row, fieldIndex(field)).toString();
}

const AccountTableModel::Row *AccountTableModel::cachedRow(int row) const
{
    if (row < 0 || row >= m_keys.size())
        return nullptr;
    const int page = row / PageSize;
    auto it = m_pages.constFind(page);
    if (it == m_pages.constEnd()) {
        // A miss loads the page, which may fail and leave it uncached.
        loadPage(page);
        it = m_pages.constFind(page);
        if (it == m_pages.constEnd())
            return nullptr;
    } else if (m_recentPages.last() != page) {
        m_recentPages.removeOne(page);
        m_recentPages.append(page);
    }
    const int offset = row % PageSize;
    // The pointer is into the cache and is valid only until the next page is loaded or dropped.
    return offset < it->size() ? &it->at(offset) : nullptr;
}

// The rows of these keys in their order; a key no longer in the table gives an empty row.
AccountTableModel::Page AccountTableModel::readRows(const QList<qint64> &keys) const
{
    // One empty row per key. Rows the query does not return stay empty, and result rows for keys
    // not asked for are skipped.
    Page rows(keys.size());
    QSqlQuery query =
        BoundQuery::run(m_connection, Statements::accountRows(m_table, m_rowKey, keys));
    QHash<qint64, int> offsets;
    offsets.reserve(keys.size());
    for (int i = 0; i < keys.size(); ++i)
        offsets.insert(keys.at(i), i);
    const int fieldCount = int(m_fields.size());
    while (query.next()) {
        const auto offset = offsets.constFind(query.value(0).toLongLong());
        if (offset == offsets.constEnd())
            continue;
        Row &row = rows[*offset];
        row.reserve(fieldCount);
        for (int i = 0; i < fieldCount; ++i)
            row.append(StoredValue::fromDriver(query.value(i + 1)));
    }
    if (query.lastError().isValid())
        throw StoreFault::fromSql(query.lastError());
    return rows;
}

void AccountTableModel::loadPage(int page) const
{
    // Not tried again until retryUnreadable clears the set.
    if (m_unreadablePages.contains(page))
        return;
    Page rows;
    try {
        rows = readRows(m_keys.mid(page * PageSize, PageSize));
    } catch (const AppError &error) {
        // data() has no way to report: the page's rows show why they are blank, and are tried
        // again after a while rather than at every paint (each try may wait for a lock).
        m_lastError = error.text();
        m_unreadableText = error.text();
        m_unreadablePages.insert(page);
        if (!m_retryTimer.isActive())
            m_retryTimer.start();
        return;
    }
    // At CachedPages, the least recently used page makes room.
    if (m_pages.size() >= CachedPages)
        m_pages.remove(m_recentPages.takeFirst());
    m_pages.insert(page, rows);
    m_recentPages.append(page);
}

bool AccountTableModel::isRowReadable(int row) const
{
    return !m_unreadablePages.contains(row / PageSize);
}

void AccountTableModel::retryUnreadable()
{
    // Emptied first, so the repaint that follows reads each page again through data() and
    // cachedRow().
    const QSet<int> pages = std::exchange(m_unreadablePages, {});
    for (int page : pages) {
        const int first = page * PageSize;
        // The last page may be short: with pages of 100 and 250 rows, page 2 spans rows 200 to
        // 249.
        const int last = qMin(first + PageSize, recordCount()) - 1;
        if (last >= first && columnCount() > 0)
            emit dataChanged(index(first, 0), index(last, columnCount() - 1));
    }
}

void AccountTableModel::clearCache()
{
    m_pages.clear();
    m_recentPages.clear();
    m_unreadablePages.clear();
}

void AccountTableModel::post()
{
    if (!hasPending())
        return;
    QSqlDatabase db = Connection::open(m_connection);
    try {
        inRetriedTransaction(db, [&] {
            writePending();
            return true;
        });
    } catch (const AppError &error) {
        // The pending values stay for another try; only an unknown commit outcome is remembered.
        noteFailedPost(error);
        throw;
    }
    // Runs only after the commit, so the cache never shows values a rolled-back write left.
    acceptPending();
}

// A commit cut off on its way may or may not have stored the row: the next save looks first.
void AccountTableModel::noteFailedPost(const AppError &error)
{
    // Recognised only by the exact text StoreFault gives for that case.
    if (error.text() == StoreFault::unknownOutcomeText())
        m_writeUnsure = true;
}

// The row is read under the transaction's write lock (the whole file on SQLite, the row on a
// server) and compared field by field with what the clerk read: only a field the clerk changed
// that someone else changed too is a conflict; changes to other fields merge. The comparison
// is of values as this program reads them, so a value stored finer than it reads back never
// conflicts with itself, and pictures compare by their bytes.
void AccountTableModel::writePending()
{
    if (!hasPending())
        return;
    // Reset on every try of the transaction, since the lambda may run again.
    m_written.reset();
    const qint64 key = keyAt(m_pendingRow);
    QList<int> columns = m_pending.keys();
    // Ascending column order, shared by the statement and the history.
    std::sort(columns.begin(), columns.end());
    SqlStatement lock = Statements::accountRows(m_table, m_rowKey, {key});
    lock.text += m_dialect->lockForUpdate();
    const std::optional<Row> stored = readRow(lock);
    // The row was deleted since it was read.
    if (!stored)
        throw RowConflict::deleted();
    // The flag is cleared either way. Only when the stored row already holds every pending value
    // is the earlier commit taken as done; no second update or history is written.
    if (std::exchange(m_writeUnsure, false) && holdsPending(*stored)) {
        // The commit whose answer the lost connection took did reach the server, with its
        // history: m_posted still holds the step that takes it back.
        m_written = stored;
        return;
    }
    const QStringList changed = RowConflict::differences(m_fields, columns, m_read, *stored);
    if (!changed.isEmpty()) {
        // The pending values stay, and the next post compares them with this newer read, so saving
        // again overwrites knowingly.
        takeAsRead(*stored);
        throw RowConflict::changed(changed);
    }
    QStringList fields;
    QVariantList values;
    for (int column : columns) {
        fields << fieldName(column);
        values << bound(column, m_pending.value(column));
    }
    QSqlDatabase db = Connection::open(m_connection);
    BoundQuery::run(
        db, Statements::updateAccountRow(*m_dialect, m_table, m_rowKey, fields, values, key));
    // What the server stored, possibly rounded, is what the cache and the history's new values
    // use.
    m_written = readBack(key);
    Row after = m_written.value_or(*stored);
    // When it cannot be read back, the new values are the stored row with the pending ones put
    // over it.
    if (!m_written) {
        for (int column : columns)
            after[column] = m_pending.value(column);
    }
    // Kept until the commit; acceptPending emits it.
    m_posted = recordHistory(db, key, columns, *stored, after);
}

bool AccountTableModel::holdsPending(const Row &stored) const
{
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) {
        // A pending column the stored row lacks counts as not held.
        if (it.key() >= stored.size() ||
            !RowConflict::isSame(m_fields.at(it.key()).kind, it.value(), stored.at(it.key())))
            return false;
    }
    return true;
}

// The row just written, as stored; nothing when it cannot be read now. The write stands
// either way: failing the post for it would keep values pending that are already stored.
std::optional<AccountTableModel::Row> AccountTableModel::readBack(qint64 key) const
{
    try {
        return readRow(Statements::accountRows(m_table, m_rowKey, {key}));
    } catch (const AppError &) {
        return std::nullopt;
    }
}

UndoStep AccountTableModel::recordHistory(QSqlDatabase &db, qint64 key, const QList<int> &columns,
                                          const Row &before, const Row &after)
{
    ChangeHistory history(db);
    UndoStep step;
    step.bank = TableNames::bankOfTable(m_table);
    // Statement-line tables are told apart by their name prefix and get their own undo label.
    step.lines = m_table.startsWith(QStringLiteral("帐户明细_"));
    step.table = m_table;
    step.key = key;
    step.label = step.lines ? QStringLiteral("修改明细") : QStringLiteral("修改");
    ChangeHistory::Row row;
    row.bank = step.bank;
    row.table = m_table;
    row.key = key;
    row.account = accountNumber(after);
    for (int column : columns) {
        const QVariant now = after.value(column);
        // Only columns whose value really changed, by the kind's comparison, get a history row and
        // an undo field; rewriting what was there records nothing.
        if (RowConflict::isSame(fieldKind(column), before.value(column), now))
            continue;
        row.field = fieldName(column);
        row.oldValue = before.value(column);
        row.newValue = now;
        history.recordUpdate(row);
        step.fields.append({row.field, fieldKind(column), row.oldValue, now});
    }
    return step;
}

QVariant AccountTableModel::accountNumber(const Row &row) const
{
    // Through text, as elsewhere: a non-whole indexID, or no indexID column, gives a null number.
    const int column = fieldIndex(QStringLiteral("indexID"));
    bool ok = false;
    const qint64 number = row.value(column).toString().trimmed().toLongLong(&ok);
    return ok ? QVariant(number) : QVariant();
}

std::optional<AccountTableModel::Row>
AccountTableModel::readRow(const SqlStatement &statement) const
{
    QSqlQuery query = BoundQuery::run(m_connection, statement);
    // No row: nothing matched the key, or the lock statement found it deleted.
    if (!query.next())
        return std::nullopt;
    Row row;
    for (int i = 0; i < m_fields.size(); ++i)
        row.append(StoredValue::fromDriver(query.value(i + 1)));
    return row;
}

// The clerk has been shown the stored values: they are what the row was read as now, in the
// grid too, while the pending values stay.
void AccountTableModel::takeAsRead(const Row &stored)
{
    m_read = stored;
    // Only when the page is cached: an uncached page reads the stored row anyway.
    const auto page = m_pages.find(m_pendingRow / PageSize);
    if (page != m_pages.end() && m_pendingRow % PageSize < page->size())
        (*page)[m_pendingRow % PageSize] = stored;
    emit dataChanged(index(m_pendingRow, 0), index(m_pendingRow, columnCount() - 1));
}

void AccountTableModel::guardOf(int row, QStringList *fields, QVariantList *values) const
{
    // Stored values of the fields RowConflict compares, bound as a write would bind them.
    for (int column = 0; column < m_fields.size(); ++column) {
        const QVariant stored = value(row, column);
        if (RowConflict::isCompared(m_fields.at(column), stored)) {
            *fields << fieldName(column);
            *values << bound(column, stored);
        }
    }
}

QVariant AccountTableModel::bound(int column, const QVariant &stored) const
{
    // A non-null boolean is 0 or non-zero; the dialect says how yes and no are written.
    return fieldKind(column) == FieldKind::Boolean && !stored.isNull()
               ? m_dialect->yesNo(stored.toInt() != 0)
               : stored;
}

void AccountTableModel::acceptPending()
{
    if (!hasPending())
        return;
    // The row as the table keeps it (a server rounds money to its scale, say): what the next
    // edit of the row checks is still there.
    const auto page = m_pages.find(m_pendingRow / PageSize);
    // An uncached page needs nothing; it is read as stored when shown.
    if (page != m_pages.end() && m_pendingRow % PageSize < page->size()) {
        Row &row = (*page)[m_pendingRow % PageSize];
        if (m_written) {
            row = *m_written;
        } else {
            for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) {
                if (it.key() < row.size())
                    row[it.key()] = it.value();
            }
        }
    }
    m_written.reset();
    m_pending.clear();
    m_read.clear();
    const int row = std::exchange(m_pendingRow, -1);
    // No undo step when no field really changed.
    if (!m_posted.fields.isEmpty())
        emit posted(std::exchange(m_posted, UndoStep()));
    // Fields another clerk changed meanwhile came along with the read-back.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// All or nothing: every value is converted and every row read before the transaction, and any that
// fails throws before anything is written.
void AccountTableModel::writeBlock(const QMap<int, QHash<int, QVariant>> &rows)
{
    post();
    struct RowWrite
    {
        int row = -1;
        QList<int> columns;
        QStringList fields;
        QVariantList values;
        Row read; // as the list shows it: what the field rule compares with
        std::optional<Row> written;
    };
    QList<RowWrite> writes;
    for (auto row = rows.cbegin(); row != rows.cend(); ++row) {
        RowWrite write;
        write.row = row.key();
        write.columns = row->keys();
        std::sort(write.columns.begin(), write.columns.end());
        for (int column : std::as_const(write.columns)) {
            bool ok = false;
            const QVariant stored = toStored(fieldKind(column), row->value(column), &ok);
            if (!ok || m_readOnly)
                throw AppError(QStringLiteral("第 %1 行“%2”不能填“%3”，什么也没有粘贴。")
                                   .arg(row.key() + 1)
                                   .arg(fieldName(column), row->value(column).toString()));
            write.fields << fieldName(column);
            write.values << bound(column, stored);
        }
        // The row as the list shows it is what the conflict test compares with.
        const Row *shown = cachedRow(row.key());
        if (!shown)
            throw AppError(QStringLiteral("第 %1 行无法读取，什么也没有粘贴。").arg(row.key() + 1));
        write.read = *shown;
        writes << write;
    }
    // One step for undo, one transaction: each row under its lock, by the field rule.
    UndoStep paste;
    paste.kind = UndoStep::Kind::Group;
    paste.bank = TableNames::bankOfTable(m_table);
    paste.label = QStringLiteral("粘贴");
    QSqlDatabase db = Connection::open(m_connection);
    inRetriedTransaction(db, [&] {
        // Cleared on every try, so a retry does not keep parts from a rolled-back one.
        paste.parts.clear();
        for (RowWrite &write : writes) {
            const qint64 key = keyAt(write.row);
            SqlStatement lock = Statements::accountRows(m_table, m_rowKey, {key});
            lock.text += m_dialect->lockForUpdate();
            const std::optional<Row> stored = readRow(lock);
            // One row changed elsewhere in a pasted field, or deleted, rolls back the whole paste.
            if (!stored ||
                !RowConflict::differences(m_fields, write.columns, write.read, *stored).isEmpty())
                throw AppError(QStringLiteral("第 %1 行已被其他电脑修改或删除，什么也没有粘贴。")
                                   .arg(write.row + 1),
                               {}, AppError::Kind::ChangedElsewhere);
            BoundQuery::run(db, Statements::updateAccountRow(*m_dialect, m_table, m_rowKey,
                                                             write.fields, write.values, key));
            write.written = readRow(Statements::accountRows(m_table, m_rowKey, {key}));
            const UndoStep part =
                recordHistory(db, key, write.columns, *stored, write.written.value_or(*stored));
            if (!part.fields.isEmpty())
                paste.parts.push_back(part);
        }
        return true;
    });
    // The cache takes the written rows only after the commit.
    for (const RowWrite &write : writes) {
        const auto page = m_pages.find(write.row / PageSize);
        if (page != m_pages.end() && write.row % PageSize < page->size() && write.written)
            (*page)[write.row % PageSize] = *write.written;
    }
    if (!paste.parts.empty())
        emit posted(paste);
    // QMap orders rows, so one signal spans from the first pasted row to the last, rows between
    // included.
    if (!writes.isEmpty())
        emit dataChanged(index(writes.first().row, 0), index(writes.last().row, columnCount() - 1));
}

void AccountTableModel::cancel()
{
    if (!hasPending())
        return;
    // Pending values drop, and the row shows its cached values again.
    const int row = m_pendingRow;
    m_pending.clear();
    m_read.clear();
    m_pendingRow = -1;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int AccountTableModel::find(const QString &text, const QList<int> &columns, int afterRow)
{
    if (text.isEmpty() || m_keys.isEmpty())
        return -1;
    QStringList fields;
    for (int column : columns) {
        // A column the dialect says cannot hold the text (letters in a date, say) is not searched.
        if (column >= 0 && column < m_fields.size() &&
            m_dialect->mayContain(fieldKind(column), text))
            fields << fieldName(column);
    }
    // Only storage order lets the search go by key; a sorted list is searched whole.
    if (m_sortColumn < 0) {
        const int row = findByKey(fields, text, afterRow);
        if (row != -2)
            return row;
    }
    completeKeys();
    return findInList(fields, text, afterRow);
}

// Storage order is key order, so the next row holding the text is the first key after the
// current one that does, or failing that the first one up to it. -2 when the key found is not
// in the list (added since by someone else) and the whole list has to be searched.
int AccountTableModel::findByKey(const QStringList &fields, const QString &text, int afterRow)
{
    const bool fromRow = afterRow >= 0 && afterRow < recordCount();
    const qint64 from = fromRow ? keyAt(afterRow) : std::numeric_limits<qint64>::min();
    // First the keys after the current one, then from the start; without a valid current row, one
    // pass from the start.
    for (bool after : {true, false}) {
        if (!after && !fromRow)
            break;
        QSqlQuery query = BoundQuery::run(
            m_connection, Statements::findNextAccount(*m_dialect, m_table, m_rowKey, fields, text,
                                                      from, after, m_filter));
        if (query.next()) {
            // May read every remaining key to place the key found.
            const int row = rowOfKey(query.value(0).toLongLong());
            return row >= 0 ? row : -2;
        }
    }
    return -1;
}

int AccountTableModel::findInList(const QStringList &fields, const QString &text,
                                  int afterRow) const
{
    QSqlQuery query =
        BoundQuery::run(m_connection, Statements::findAccountRows(*m_dialect, m_table, m_rowKey,
                                                                  fields, text, m_filter));
    QSet<qint64> matches;
    while (query.next())
        matches.insert(query.value(0).toLongLong());
    if (matches.isEmpty())
        return -1;
    const int count = recordCount();
    for (int step = 1; step <= count; ++step) {
        // Wraps past the end and handles afterRow -1: with 10 rows and afterRow 8, rows 9, 0, 1 …
        // 8 are tried in that order.
        const int row = ((afterRow + step) % count + count) % count;
        if (matches.contains(m_keys.at(row)))
            return row;
    }
    return -1;
}

int AccountTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : recordCount();
}

int AccountTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant AccountTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        const QVariant shown = value(index.row(), index.column());
        // Rows of an unreadable page show the error text in place of their values.
        return isRowReadable(index.row()) ? shown : QVariant(m_unreadableText);
    }
    case Qt::EditRole:
        return toEditValue(fieldKind(index.column()), value(index.row(), index.column()));
    default:
        return {};
    }
}

QVariant AccountTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return fieldName(section);
    return section + 1; // the record number
}

Qt::ItemFlags AccountTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (m_readOnly)
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

bool AccountTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.row() >= recordCount() || m_readOnly)
        return false;
    bool ok = false;
    const QVariant stored = toStored(fieldKind(index.column()), value, &ok);
    if (!ok)
        return false;
    const QVariant current = this->value(index.row(), index.column());
    // Same value, null-ness included, leaves nothing pending; an empty text and a null differ
    // otherwise.
    if (stored == current && stored.isNull() == current.isNull())
        return true;
    // Editing a second row posts the first; when that fails the error is reported and the edit
    // refused.
    if (hasPending() && m_pendingRow != index.row()) {
        try {
            post();
        } catch (const AppError &error) {
            emit errorOccurred(error.text(), error.detail());
            return false;
        }
    }
    if (m_pendingRow != index.row()) {
        // What a post checks the row still holds. A row that cannot be read cannot be checked.
        const Row *read = cachedRow(index.row());
        if (!read)
            return false;
        m_read = *read;
    }
    m_pendingRow = index.row();
    m_pending.insert(index.column(), stored);
    emit dataChanged(index, index);
    return true;
}

void AccountTableModel::sort(int column, Qt::SortOrder order)
{
    if (!isOpen())
        return;
    if (column >= columnCount())
        column = -1;
    QList<qint64> keys;
    try {
        post();
        completeKeys(); // a layout change may not change the row count
        keys = readKeys(column, order);
    } catch (const AppError &error) {
        emit errorOccurred(error.text(), error.detail());
        return;
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Kept so persistent indexes can follow their keys to their new rows.
    const QList<qint64> oldKeys = m_keys;
    m_keys = keys;
    m_sortColumn = column;
    m_sortOrder = order;
    m_keyTimer.stop();
    m_keysComplete = true;
    clearCache();
    remapPersistentRows(oldKeys);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void AccountTableModel::remapPersistentRows(const QList<qint64> &oldKeys)
{
    const QModelIndexList from = persistentIndexList();
    if (from.isEmpty())
        return;
    QHash<qint64, int> rows;
    rows.reserve(m_keys.size());
    for (int i = 0; i < m_keys.size(); ++i)
        rows.insert(m_keys.at(i), i);
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex &old : from) {
        // Old row to key to new row; a key no longer listed gives an invalid index.
        const int row = rows.value(oldKeys.value(old.row(), -1), -1);
        to << (row >= 0 ? index(row, old.column()) : QModelIndex());
    }
    changePersistentIndexList(from, to);
}

QVariant AccountTableModel::toStored(FieldKind kind, const QVariant &value, bool *ok) const
{
    *ok = true;
    if (value.isNull())
        return {};
    const bool isText = value.typeId() == QMetaType::QString;
    const QString text = value.toString().trimmed();
    // Empty text is null for every kind but Other, which keeps it as text.
    if (isText && text.isEmpty() && kind != FieldKind::Other)
        return {};
    switch (kind) {
    case FieldKind::Currency: {
        // Through exact text: a double would cut what a server keeps.
        const std::optional<QString> decimal =
            DecimalText::fromValue(isNumericValue(value) ? value : QVariant(text));
        *ok = decimal.has_value();
        return *ok ? m_dialect->money(*decimal) : QVariant();
    }
    case FieldKind::DateTime: {
        const QDateTime dateTime =
            value.typeId() == QMetaType::QDateTime ? value.toDateTime() : parseDateTime(text);
        *ok = dateTime.isValid();
        // Fractional seconds the table holds are kept, not cut off.
        return *ok ? QVariant(dateTime.toString(dateTime.time().msec() ? Qt::ISODateWithMs
                                                                       : Qt::ISODate))
                   : QVariant();
    }
    case FieldKind::Date: {
        const QDate date = value.typeId() == QMetaType::QDate
                               ? value.toDate()
                               : QDate::fromString(text, Qt::ISODate);
        *ok = date.isValid();
        return *ok ? QVariant(date.toString(Qt::ISODate)) : QVariant();
    }
    case FieldKind::Time: {
        const QTime time = value.typeId() == QMetaType::QTime
                               ? value.toTime()
                               : QTime::fromString(text, Qt::ISODate);
        *ok = time.isValid();
        return *ok ? QVariant(time.toString(Qt::ISODate)) : QVariant();
    }
    case FieldKind::Boolean: {
        // Any non-zero number is yes, so -1 and 2 both store 1.
        if (value.typeId() == QMetaType::Bool || isNumericValue(value))
            return value.toBool() ? 1 : 0;
        static const QStringList yes{QStringLiteral("1"), QStringLiteral("-1"),
                                     QStringLiteral("true"), QStringLiteral("是")};
        static const QStringList no{QStringLiteral("0"), QStringLiteral("false"),
                                    QStringLiteral("否")};
        if (yes.contains(text, Qt::CaseInsensitive))
            return 1;
        if (no.contains(text, Qt::CaseInsensitive))
            return 0;
        *ok = false;
        return {};
    }
    case FieldKind::Other:
        break;
    }
    return value;
}

QVariant AccountTableModel::toEditValue(FieldKind kind, const QVariant &stored)
{
    if (stored.isNull())
        return stored;
    switch (kind) {
    case FieldKind::Currency: {
        // A money value the driver gives as a number is edited as a double; text stays exact.
        if (isNumericValue(stored))
            return stored.toDouble();
        // Exact text stays text; "12.5000" as "12.5".
        const std::optional<QString> decimal = DecimalText::parse(stored.toString().trimmed());
        return decimal ? QVariant(*decimal) : stored;
    }
    case FieldKind::DateTime: {
        const QDateTime dateTime = parseDateTime(stored.toString());
        // An unparsable stored date-time is edited as it is.
        return dateTime.isValid() ? QVariant(dateTime) : stored;
    }
    case FieldKind::Boolean:
        return stored.toBool();
    default:
        return stored;
    }
}

bool AccountTableModel::isNumericValue(const QVariant &value)
{
    // Only numeric QVariant types: "12" held as text is not a number here and is parsed as text.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}
