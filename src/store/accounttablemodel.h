#pragma once

#include "store/fieldkind.h"
#include "store/rowconflict.h"
#include "store/rowfilter.h"
#include "store/undostep.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <optional>

class QSqlQuery;
class SqlDialect;
class AppError;
class QSqlDatabase;
struct SqlStatement;

// The rows of one bank's account table for the grid and the field editors. A bank may hold a
// million accounts, so only the row keys are kept; rows come in pages by key, and only the pages
// near what was shown last are kept. Opening reads the first keys only and the rest in steps
// from the event loop, the row count growing as they come; whatever needs the whole list (a
// find, a jump to a key, an added row) completes it first.
//
// Edits collect in one pending row, as in a record set: setData() changes the row's values
// without writing them, post() writes them with one UPDATE by key, cancel() drops them.
// Editing another row posts the pending one first.
//
// Values stay raw: what the table holds, with date-times as ISO text and yes/no as 0/1 on every
// engine, and money as a number or, from a server, as exact decimal text. Only the edit role
// gives typed values (QDateTime, bool, double or decimal text) for the editors.
class AccountTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int PageSize = 200;
    static constexpr int CachedPages = 10;
    static constexpr int FirstKeys = 1000;    // read by open(), enough for the first screens
    static constexpr int KeyStep = 50000;     // read per step after that, a few milliseconds
    static constexpr int FirstStepDelay = 10; // ms after a new filter value
    // A page another program keeps us from reading is tried again after this long.
    static constexpr int RetryUnreadableMs = 3000;

    explicit AccountTableModel(QString connectionName, QObject *parent = nullptr);

    // Opens the rows of the named table (TableNames gives a bank's), narrowed to the rows of
    // the filter when it is set. Throws AppError when the table cannot be read.
    void open(const QString &table, const RowFilter &filter = {});
    // The rows of another value of the filter's field, read as open() reads them; fields, sort
    // order and the columns of the views stay. Posts a pending row first. Throws AppError and
    // keeps the rows shown when the pending row or the keys cannot be read.
    void setFilterValue(const QVariant &value);
    const RowFilter &filter() const { return m_filter; }
    // Reads the row keys again; fields, sort order and the columns of the views stay. Rows keep
    // their positions: rows added show at the end. Posts a pending row first. Throws AppError.
    void reload();
    // Rows added or deleted by a record operation, without reading every key again. insertKey()
    // gives the row of the key (its place in storage order, or in the sort order); a key
    // already listed stays where it is. Both post a pending row first. Throw AppError.
    int insertKey(qint64 key);
    void removeKeys(const QList<qint64> &keys);

    // Whether every key has been read; completeKeys() reads the rest now (throws AppError).
    bool keysComplete() const { return m_keysComplete; }
    void completeKeys();
    // Smaller steps let a test see a list being completed; they count from the next open().
    void setKeySteps(int first, int step);
    bool isOpen() const { return !m_table.isEmpty(); }
    QString table() const { return m_table; }
    QString connectionName() const { return m_connection; }
    // The dialect's expression for the table's row keys, as keyAt() gives them.
    QString rowKey() const { return m_rowKey; }

    // Whether a raw value is held as a number (the driver gives money kept whole as an integer).
    static bool isNumericValue(const QVariant &value);

    QStringList fieldNames() const;
    QString fieldName(int column) const;
    FieldKind fieldKind(int column) const;
    QString declaredType(int column) const;    // as the table declares it, e.g. "INTEGER"
    int fieldIndex(const QString &name) const; // letter case ignored; -1 when absent

    int recordCount() const { return int(m_keys.size()); } // the keys read so far
    qint64 keyAt(int row) const;
    // -1 when the key is not in the table's list; completes the list when it has to look
    // further. Throws AppError.
    int rowOfKey(qint64 key);
    QVariant value(int row, int column) const; // raw, the pending values included
    QString text(int row, const QString &field) const;
    // The row's values, for a statement that acts only while the row still holds them: the
    // fields a post compares (pictures left out), bound as a post binds them.
    void guardOf(int row, QStringList *fields, QVariantList *values) const;

    // Read-only files: no cell is editable and setData() refuses, so nothing waits to be posted
    // that could never be.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

    bool hasPending() const { return m_pendingRow >= 0; }
    int pendingRow() const { return m_pendingRow; }
    // Throws AppError and keeps the values when the table refuses them. Each field is written
    // only while it still holds what it held when its edit began: fields another clerk changed
    // meanwhile and this edit did not are kept (and shown afterwards); when one this edit
    // changes was changed, the error (kind ChangedElsewhere) lists them, and the stored values
    // then count as read, so that the next post writes over them knowingly. A row deleted
    // meanwhile gives DeletedElsewhere. The change goes to the history in the same transaction.
    void post();
    // post() in two steps, for a post of several models in one transaction: the UPDATE and its
    // history (throws AppError; must run in a transaction), then, once the transaction holds,
    // the pending row taken as posted.
    void writePending();
    void acceptPending();
    // A failed post's error: when its commit may have been stored, the next post looks first.
    void noteFailedPost(const AppError &error);
    void cancel();
    // Values for several rows at once (a pasted block): per row, column -> value as setData()
    // takes it. All are checked first, then written in one transaction with their history, each
    // field only while it holds what the list shows (as post() does); otherwise AppError names
    // the first value refused or the row changed elsewhere, and nothing is written. Posts a
    // pending row first.
    void writeBlock(const QMap<int, QHash<int, QVariant>> &rows);

    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    // Next row after `afterRow` (wrapping round) where one of the columns holds the text, ASCII
    // letters in any case; -1 when none does. In storage order one statement finds the next
    // key. Throws AppError.
    int find(const QString &text, const QList<int> &columns, int afterRow);

    int cachedPageCount() const { return int(m_pages.size()); }
    // False while the row's page could not be read (another program holds the database); its
    // cells then show why instead of blanks.
    bool isRowReadable(int row) const;
    void retryUnreadable();
    QString lastError() const { return m_lastError; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // column -1 restores storage order. A pending row is posted first; when that fails the
    // order stays and errorOccurred() tells why.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    // A step started by a view (an edit of another row, a sort) could not post the pending row.
    void errorOccurred(const QString &text, const QString &detail);
    void keysCompleted();
    // A post (or a pasted block) changed these fields (before: as stored when it was written),
    // for undo.
    void posted(const UndoStep &step);

private:
    using Field = RowConflict::Field;
    using Row = QList<QVariant>;
    using Page = QList<Row>;

    QList<Field> readFields(const QString &table) const;
    QList<qint64> readKeys(int sortColumn, Qt::SortOrder order) const;
    QList<qint64> readKeysAfter(qint64 key, int count) const;
    void appendKeys(const QList<qint64> &keys, bool complete);
    void replaceKeys(const QList<qint64> &keys, bool complete);
    void readKeyStep();
    int loadedRowOfKey(qint64 key) const;
    int findByKey(const QStringList &fields, const QString &text, int afterRow);
    int findInList(const QStringList &fields, const QString &text, int afterRow) const;
    void shiftPages(int row, int step, const Row *inserted);
    Page readRows(const QList<qint64> &keys) const;
    const Row *cachedRow(int row) const;
    void loadPage(int page) const;
    void clearCache();
    void remapPersistentRows(const QList<qint64> &oldKeys);

    std::optional<Row> readRow(const SqlStatement &statement) const;
    bool holdsPending(const Row &stored) const;
    std::optional<Row> readBack(qint64 key) const;
    // The history of one row's write, and the step that takes it back.
    UndoStep recordHistory(QSqlDatabase &db, qint64 key, const QList<int> &columns,
                           const Row &before, const Row &after);
    QVariant accountNumber(const Row &row) const;
    void takeAsRead(const Row &stored);
    QVariant bound(int column, const QVariant &stored) const;
    QVariant toStored(FieldKind kind, const QVariant &value, bool *ok) const;
    static QVariant toEditValue(FieldKind kind, const QVariant &stored);

    QString m_connection;
    QString m_table;
    const SqlDialect *m_dialect = nullptr; // set by open()
    QString m_rowKey;                      // the dialect's expression for the table's row keys
    RowFilter m_filter;
    QList<Field> m_fields;
    QList<qint64> m_keys;
    bool m_keysComplete = true;
    int m_firstKeys = FirstKeys;
    int m_keyStep = KeyStep;
    QTimer m_keyTimer;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;

    mutable QHash<int, Page> m_pages;
    mutable QList<int> m_recentPages; // least recently used first
    mutable QString m_lastError;
    mutable QSet<int> m_unreadablePages;
    mutable QString m_unreadableText;
    mutable QTimer m_retryTimer;

    bool m_readOnly = false;
    int m_pendingRow = -1;
    QHash<int, QVariant> m_pending; // column -> value as it will be stored
    Row m_read;                     // the pending row as it was when its edit began
    bool m_writeUnsure = false;     // the last commit's connection was lost before it answered
    std::optional<Row> m_written;   // read back after writePending(), for acceptPending()
    UndoStep m_posted;              // what writePending() changed, for acceptPending()
};
