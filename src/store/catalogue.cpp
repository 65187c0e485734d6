#include "store/catalogue.h"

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
