/*
 * Reads the T_Menu entries of one category from the catalogue connection, passing each row's name
 * and image bytes to a callback as it is read. The read order comes from menuKey, and the same key
 * feeds the slice and the caption lookup. Every read goes through the private read(statement,
 * take), which resolves the two columns by name and stops early when the callback asks it to.
 */
#include "store/catalogue.h"

#include "store/apperror.h"
#include "store/blanktext.h"
#include "store/boundquery.h"
#include "store/connection.h"
#include "store/dataset.h"
#include "store/sqldialect.h"
#include "store/statements.h"
#include "store/storefault.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// The order the entries were written in: the rowid of a file, the key the copy to a server gave
// each row. A catalogue table without such a key is read as the engine returns it.
QString menuKey()
{
    const QSqlDatabase db = Connection::open(Connection::catalogueName());
    // Any AppError while finding the key leaves it empty, and the rows come in whatever order the
    // engine gives.
    try {
        return SqlDialect::of(db).rowKey(db, QStringLiteral("T_Menu"));
    } catch (const AppError &) {
        return {};
    }
}
} // namespace

void Catalogue::read(int category, const std::function<bool(const Entry &)> &take)
{
    read(Statements::selectMenu(SqlDialect::of(Connection::catalogueName()), category, menuKey()),
         take);
}

void Catalogue::readSlice(int category, int first, int count,
                          const std::function<bool(const Entry &)> &take)
{
    read(Statements::selectMenuSlice(SqlDialect::of(Connection::catalogueName()), category, first,
                                     count, menuKey()),
         take);
}

void Catalogue::read(const SqlStatement &statement, const std::function<bool(const Entry &)> &take)
{
    QSqlQuery menu = BoundQuery::run(Connection::catalogueName(), statement);
    const QSqlRecord record = menu.record();
    // The columns are found by name, so their place in the statement does not matter; if both are
    // missing, the error names F_BankName.
    const int name = record.indexOf(QStringLiteral("F_BankName"));
    const int image = record.indexOf(QStringLiteral("F_Image"));
    if (name < 0 || image < 0)
        throw AppError(StoreFault::missingColumnText(name < 0 ? QStringLiteral("F_BankName")
                                                              : QStringLiteral("F_Image")));
    while (menu.next()) {
        // When take returns false, the remaining rows are not fetched and the error check below is
        // skipped.
        if (!take({menu.value(name).toString(), menu.value(image).toByteArray()}))
            return;
    }
    // next() also returns false on a failed fetch, so an error is told apart from the end of the
    // rows here.
    if (menu.lastError().isValid())
        throw StoreFault::fromSql(menu.lastError());
}

QList<Catalogue::Entry> Catalogue::entries(int category)
{
    QList<Entry> result;
    // Unlike read, this keeps every picture of the category in memory at once.
    read(category, [&result](const Entry &entry) {
        result.append(entry);
        return true;
    });
    return result;
}

std::optional<QString> Catalogue::bankListStatement(int category, const QString &caption)
{
    DataSet lookup(Connection::catalogueName());
    lookup.open(Statements::lookupMenuEntry(SqlDialect::of(Connection::catalogueName()), category,
                                            BlankText::trimmed(caption), menuKey()));
    // No matching row gives nothing; only the first matching row is used.
    if (lookup.isEmpty())
        return std::nullopt;
    return lookup.text(QStringLiteral("F_BankSQL"));
}
