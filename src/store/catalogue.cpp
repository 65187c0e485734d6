#include "store/catalogue.h"

#include "store/blanktext.h"
#include "store/connection.h"
#include "store/dataset.h"
#include "store/statements.h"

QList<Catalogue::Entry> Catalogue::entries(int category)
{
    DataSet menu(Connection::catalogueName());
    menu.open(Statements::selectMenu(category));
    QList<Entry> result;
    result.reserve(menu.recordCount());
    for (menu.first(); !menu.eof(); menu.next())
        result.append(
            {menu.text(QStringLiteral("F_BankName")), menu.bytes(QStringLiteral("F_Image"))});
    return result;
}

std::optional<QString> Catalogue::bankListStatement(int category, const QString &caption)
{
    DataSet lookup(Connection::catalogueName());
    lookup.open(Statements::lookupMenuEntry(category, BlankText::trimmed(caption)));
    if (lookup.isEmpty())
        return std::nullopt;
    return lookup.text(QStringLiteral("F_BankSQL"));
}
