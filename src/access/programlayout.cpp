/*
 * Checks a converted SQLite file against the tables and columns this program reads, and throws a
 * refusal otherwise. tablesOf lists every table with its column names in lower case, so all
 * matching ignores case. requireTable refuses at the first missing table or column. The catalogue
 * needs two tables with named columns. The accounts file needs T_MoneyConfig, with no particular
 * columns, plus at least one table whose name is the account prefix followed by something more.
 */
#include "access/programlayout.h"

#include "store/apperror.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <sqlite3.h>

namespace {
// Compared with table names that tablesOf has lower-cased.
const QString AccountPrefix = QStringLiteral("帐户_");

// Every table of the file with its columns, names in lower case.
QHash<QString, QStringList> tablesOf(const QString &path)
{
    QHash<QString, QStringList> tables;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt *query = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT m.name, p.name FROM sqlite_master m, pragma_table_info(m.name) p"
                           " WHERE m.type = 'table'",
                           -1, &query, nullptr);
        while (query && sqlite3_step(query) == SQLITE_ROW) {
            const auto text = [query](int column) {
                return QString::fromUtf8(
                           reinterpret_cast<const char *>(sqlite3_column_text(query, column)))
                    .toLower();
            };
            tables[text(0)] << text(1);
        }
        sqlite3_finalize(query);
    }
    // Called on every path, since sqlite3_open_v2 can return a handle even when opening fails.
    sqlite3_close(db);
    return tables;
}

// Kind Refused marks the error as a refusal, and the message states that nothing was changed.
AppError refused(const QString &source, const QString &what)
{
    return AppError(QStringLiteral("%1 不是本程序的数据：%2。未做任何改动。")
                        .arg(QDir::toNativeSeparators(source), what),
                    {}, AppError::Kind::Refused);
}

void requireTable(const QHash<QString, QStringList> &tables, const QString &source,
                  const QString &table, const QStringList &columns)
{
    const auto found = tables.constFind(table.toLower());
    if (found == tables.constEnd())
        throw refused(source, QStringLiteral("没有表 %1").arg(table));
    for (const QString &column : columns) {
        if (!found->contains(column.toLower()))
            throw refused(source, QStringLiteral("表 %1 没有列 %2").arg(table, column));
    }
}
} // namespace

// Example: an accounts file holding T_MoneyConfig and only a table named exactly the prefix is
// refused, because the name must be longer than the prefix.
void ProgramLayout::check(const QString &converted, File file, const QString &source)
{
    const QHash<QString, QStringList> tables = tablesOf(converted);
    if (file == File::Catalogue) {
        requireTable(tables, source, QStringLiteral("T_Menu"),
                     {QStringLiteral("F_TYPE"), QStringLiteral("F_BankName"),
                      QStringLiteral("F_BankSQL"), QStringLiteral("F_Image")});
        requireTable(tables, source, QStringLiteral("T_LastBank"),
                     {QStringLiteral("F_BankName"), QStringLiteral("F_BankCode")});
        return;
    }
    requireTable(tables, source, QStringLiteral("T_MoneyConfig"), {});
    for (auto it = tables.constBegin(); it != tables.constEnd(); ++it) {
        if (it.key().startsWith(AccountPrefix) && it.key().size() > AccountPrefix.size())
            return;
    }
    throw refused(source, QStringLiteral("没有任何 %1<编码> 表").arg(AccountPrefix));
}
