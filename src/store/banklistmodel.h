#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>

// The banks of one catalogue entry: the rows of its bank-list statement, kept in memory, shared
// by the bank grid and the name editor. A bank's name can be changed in its row; the change
// waits in the row until postRow() stores it in the list's table, or is dropped. Only a list
// read straight from one table of the catalogue can take such changes (canRename()); any other
// list is read-only.
class BankListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit BankListModel(QString connectionName, QObject *parent = nullptr);

    static QString codeField(); // 银行编码
    static QString nameField(); // 银行名称

    // Runs the statement, only as one statement that reads (ReadOnlyStatement). Throws AppError
    // when it is refused or fails; the model is then empty.
    void load(const QString &statement);
    bool isLoaded() const { return m_loaded; }
    bool canRename() const { return m_nameColumn >= 0 && !m_table.isEmpty(); }

    int columnOf(const QString &field) const; // letter case ignored; -1 when absent
    QStringList missingFields() const;        // of 银行编码 and 银行名称
    static QString missingFieldsText(const QStringList &fields);
    // The field of a row as text; empty for a row that does not exist. Throws AppError when the
    // list has no such column.
    QString text(int row, const QString &field) const;

    bool isPending(int row) const { return m_storedNames.contains(row); }
    // Stores the row's changed name. On failure the row shows its stored name again and
    // AppError is thrown.
    void postRow(int row);
    void dropPendingChanges();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    void clear();
    void findRowKeys(const QString &statement);
    QString rowKeyFor(const QString &table) const;
    void restoreName(int row);

    QString m_connection;
    QStringList m_fields;
    QList<QVariantList> m_rows;
    bool m_loaded = false;
    int m_nameColumn = -1;

    // Set only when the list can be renamed: its table and the row key of every row.
    QString m_table;
    QString m_rowKey;
    QList<qint64> m_keys;
    QHash<int, QVariant> m_storedNames; // row -> name as stored, for rows changed since
};
