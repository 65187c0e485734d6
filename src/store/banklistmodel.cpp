/*
 * Holds a bank list read by a read-only statement and lets its name column be edited only when
 * each row is shown to be one row of one table. load() reads the rows, then findRowKeys() runs the
 * statement again with the table's row key in front and keeps the table, key expression and keys
 * only when the result matches exactly; that is what makes canRename() true. setData() keeps an
 * edit in the row and the stored name in m_storedNames. postRow() writes it with its history, and
 * restoreName() puts the stored name back on failure or on a drop.
 */
#include "store/banklistmodel.h"

#include "store/apperror.h"
#include "store/boundquery.h"
#include "store/changehistory.h"
#include "store/columnfacts.h"
#include "store/connection.h"
#include "store/readonlystatement.h"
#include "store/singletableselect.h"
#include "store/sqldialect.h"
#include "store/statements.h"
#include "store/storefault.h"
#include "store/transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
using Rows = ReadOnlyStatement::Rows;

// The statement comes from the catalogue: it runs only as one statement that reads.
Rows read(const QString &connection, const QString &statement)
{
    return ReadOnlyStatement::read(Connection::open(connection), statement);
}
} // namespace

BankListModel::BankListModel(QString connectionName, QObject *parent)
    : QAbstractTableModel(parent), m_connection(std::move(connectionName))
{
}

QString BankListModel::codeField()
{
    return QStringLiteral("银行编码");
}

QString BankListModel::nameField()
{
    return QStringLiteral("银行名称");
}

void BankListModel::load(const QString &statement)
{
    beginResetModel();
    clear();
    try {
        Rows result = read(m_connection, statement);
        m_fields = result.fields;
        m_rows = result.rows;
        m_loaded = true;
        // Keys are sought only when the list has a 银行名称 column, since without it nothing could be
        // renamed.
        m_nameColumn = columnOf(nameField());
        if (m_nameColumn >= 0)
            findRowKeys(statement);
    } catch (const AppError &) {
        // Cleared again before endResetModel(), so the views see an empty list while the error
        // goes on to the caller.
        clear();
        endResetModel();
        throw;
    }
    endResetModel();
}

// The list can take a new name only when each of its rows is known to be one row of one table.
// The statement is run again with the table's row key in front; if that changes anything else
// about the result, the rows are not what they seem and the list stays read-only.
void BankListModel::findRowKeys(const QString &statement)
{
    const std::optional<SingleTableSelect> select = SingleTableSelect::parse(statement);
    // A statement that SingleTableSelect cannot parse never gets keys, so its list stays
    // read-only.
    if (!select)
        return;
    const QString rowKey = rowKeyFor(select->table());
    if (rowKey.isEmpty())
        return;
    Rows keyed;
    try {
        keyed = read(m_connection, select->withLeadingColumn(rowKey));
    } catch (const AppError &) {
        return; // a table without rowid, say
    }
    // Any change the leading key makes to the columns or the row count means the rows are not
    // plain table rows.
    if (keyed.fields.mid(1) != m_fields || keyed.rows.size() != m_rows.size())
        return;
    QList<qint64> keys;
    for (qsizetype i = 0; i < keyed.rows.size(); ++i) {
        QVariantList row = keyed.rows.at(i);
        bool isNumber = false;
        // takeFirst() strips the key so the rest of the row can be compared with the row first
        // read; a key that is not a number, or a row that differs, ends the search with nothing
        // set.
        const qint64 key = row.takeFirst().toLongLong(&isNumber);
        if (!isNumber || row != m_rows.at(i))
            return;
        keys << key;
    }
    // Set only after every row matched, so on any early return m_table stays empty and canRename()
    // stays false.
    m_table = select->table();
    m_rowKey = rowKey;
    m_keys = keys;
}

// The key by which the table's rows can be told apart: a real table of the catalogue with a
// column 银行名称 that takes values, and a row key as its engine names one. Empty when there is
// none.
QString BankListModel::rowKeyFor(const QString &table) const
{
    try {
        const QSqlDatabase db = Connection::open(m_connection);
        const SqlDialect &dialect = SqlDialect::of(db);
        if (!dialect.isPlainTable(db, table))
            return {};
        bool storesNames = false;
        // A column counts only when it takes inserted values; a failure of any catalogue query is
        // caught and leaves the key empty.
        for (const ColumnFact &column : dialect.columns(db, table))
            storesNames |= column.insertable() && column.name.toLower() == nameField();
        if (storesNames)
            return dialect.rowKey(db, table);
    } catch (const AppError &) {
    }
    return {};
}

int BankListModel::columnOf(const QString &field) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QStringList BankListModel::missingFields() const
{
    QStringList missing;
    for (const QString &field : {codeField(), nameField()})
        if (columnOf(field) < 0)
            missing << field;
    return missing;
}

QString BankListModel::missingFieldsText(const QStringList &fields)
{
    QStringList quoted;
    for (const QString &field : fields)
        quoted << QStringLiteral("“") + field + QStringLiteral("”");
    return QStringLiteral("银行列表缺少%1列！").arg(quoted.join(QStringLiteral("、")));
}

QString BankListModel::text(int row, const QString &field) const
{
    const int column = columnOf(field);
    // An unknown column throws even for a row that does not exist; only then does an out-of-range
    // row give empty text.
    if (column < 0)
        throw AppError(missingFieldsText({field}));
    if (row < 0 || row >= m_rows.size())
        return {};
    const QVariant value = m_rows.at(row).at(column);
    // A null value shows as empty text.
    return value.isNull() ? QString() : value.toString();
}

void BankListModel::postRow(int row)
{
    // A row without a pending change is skipped, so posting an unchanged row writes nothing.
    if (!isPending(row))
        return;
    const QVariant name = m_rows.at(row).at(m_nameColumn);
    try {
        QSqlDatabase db = Connection::open(m_connection);
        inTransaction(db, [&] {
            BoundQuery::run(
                db, Statements::renameBank(m_table, m_rowKey, m_keys.at(row), name.toString()));
            ChangeHistory::Row change;
            const int code = columnOf(codeField());
            // With no 银行编码 column in the list, the history records an empty bank code.
            change.bank = code >= 0 ? m_rows.at(row).at(code).toString() : QString();
            change.table = m_table;
            change.key = m_keys.at(row);
            change.field = nameField();
            // The old value is the name as stored before the row's first edit, not the one before
            // its last edit.
            change.oldValue = m_storedNames.value(row);
            change.newValue = name;
            ChangeHistory(db).recordUpdate(change);
            return true;
        });
    } catch (const AppError &) {
        // On failure the cell shows its stored name again and the row stops being pending, before
        // the error is rethrown.
        restoreName(row);
        throw;
    }
    // Only after success does the row stop being pending; the cell already holds the new name.
    m_storedNames.remove(row);
}

void BankListModel::dropPendingChanges()
{
    // The keys are copied first, because restoreName() removes entries from m_storedNames.
    const QList<int> rows = m_storedNames.keys();
    for (int row : rows)
        restoreName(row);
}

void BankListModel::restoreName(int row)
{
    // Callers pass only pending rows: take() both gives back the stored name and ends the pending
    // state.
    m_rows[row][m_nameColumn] = m_storedNames.take(row);
    const QModelIndex changed = index(row, m_nameColumn);
    emit dataChanged(changed, changed);
}

int BankListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int BankListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant BankListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_rows.at(index.row()).at(index.column());
}

QVariant BankListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The vertical header counts from 1: section 0 shows 1.
    if (orientation == Qt::Vertical) // the record number
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (role == Qt::DisplayRole && section >= 0 && section < m_fields.size())
        return m_fields.at(section);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags BankListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == m_nameColumn && canRename())
        result |= Qt::ItemIsEditable;
    return result;
}

bool BankListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() != m_nameColumn || !canRename())
        return false;
    QVariant &cell = m_rows[index.row()][index.column()];
    // The editor hands its text back on every focus change; an unchanged name is no change.
    if (value.toString() == cell.toString())
        return true;
    // The stored name is saved only on a row's first change, so after the edits A to B to C,
    // restoring and the history still use A.
    if (!isPending(index.row()))
        m_storedNames.insert(index.row(), cell);
    cell = value.toString();
    emit dataChanged(index, index);
    return true;
}

// Called only inside load()'s reset, so no signals are sent; clearing the keys and table makes
// canRename() false until findRowKeys() succeeds again.
void BankListModel::clear()
{
    m_fields.clear();
    m_rows.clear();
    m_loaded = false;
    m_nameColumn = -1;
    m_table.clear();
    m_rowKey.clear();
    m_keys.clear();
    m_storedNames.clear();
}
