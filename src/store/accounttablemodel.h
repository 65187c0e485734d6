#pragma once

#include "store/fieldkind.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>

// The rows of one bank's account table for the grid and the field editors. A bank may hold
// 100,000 accounts, so only the row keys are read at once; rows come in pages by key, and only
// the pages near what was shown last are kept.
//
// Edits collect in one pending row, as in a record set: setData() changes the row's values
// without writing them, post() writes them with one UPDATE by key, cancel() drops them.
// Editing another row posts the pending one first.
//
// Values stay raw: what the table holds, with date-times as ISO text and yes/no as 0/1. Only the
// edit role gives typed values (QDateTime, bool, double) for the editors.
class AccountTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int PageSize = 200;
    static constexpr int CachedPages = 10;

    explicit AccountTableModel(QString connectionName, QObject *parent = nullptr);

    // Opens the list statement, which must read all of one table ("SELECT * FROM <table>").
    // Throws AppError when it is not of that shape or the table cannot be read.
    void open(const QString &listStatement);
    // Reads the row keys again; fields, sort order and the columns of the views stay. Rows keep
    // their positions: rows added show at the end. Posts a pending row first. Throws AppError.
    void reload();
    bool isOpen() const { return !m_table.isEmpty(); }
    QString table() const { return m_table; }

    // Whether a raw value is held as a number (the driver gives money kept whole as an integer).
    static bool isNumericValue(const QVariant &value);

    // The table a list statement reads; empty when the statement is not of that shape.
    static QString tableOfListStatement(const QString &statement);

    QStringList fieldNames() const;
    QString fieldName(int column) const;
    FieldKind fieldKind(int column) const;
    QString declaredType(int column) const;    // as the table declares it, e.g. "INTEGER"
    int fieldIndex(const QString &name) const; // letter case ignored; -1 when absent

    int recordCount() const { return int(m_keys.size()); }
    qint64 keyAt(int row) const;
    int rowOfKey(qint64 key) const;            // -1 when the key is not in the list
    QVariant value(int row, int column) const; // raw, the pending values included
    QString text(int row, const QString &field) const;

    bool hasPending() const { return m_pendingRow >= 0; }
    int pendingRow() const { return m_pendingRow; }
    void post(); // throws AppError and keeps the values when the table refuses them
    void cancel();

    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    // Next row after `afterRow` (wrapping round) where one of the columns holds the text, ASCII
    // letters in any case; -1 when none does. Throws AppError.
    int find(const QString &text, const QList<int> &columns, int afterRow) const;

    int cachedPageCount() const { return int(m_pages.size()); }
    QString lastError() const { return m_lastError; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // column -1 restores storage order. A pending row is posted first; when that fails the
    // order stays and errorOccurred() tells why.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    // A step started by a view (an edit of another row, a sort) could not post the pending row.
    void errorOccurred(const QString &text);

private:
    struct Field
    {
        QString name;
        FieldKind kind = FieldKind::Other;
        QString declaredType;
    };
    using Row = QList<QVariant>;
    using Page = QList<Row>;

    QList<Field> readFields(const QString &table) const;
    QList<qint64> readKeys(int sortColumn, Qt::SortOrder order) const;
    const Row *cachedRow(int row) const;
    void loadPage(int page) const;
    void clearCache();
    void remapPersistentRows(const QList<qint64> &oldKeys);

    static QVariant toStored(FieldKind kind, const QVariant &value, bool *ok);
    static QVariant toEditValue(FieldKind kind, const QVariant &stored);

    QString m_connection;
    QString m_table;
    QList<Field> m_fields;
    QList<qint64> m_keys;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;

    mutable QHash<int, Page> m_pages;
    mutable QList<int> m_recentPages; // least recently used first
    mutable QString m_lastError;

    int m_pendingRow = -1;
    QHash<int, QVariant> m_pending; // column -> value as it will be stored
};
