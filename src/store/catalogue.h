#pragma once

#include "store/sqlstatement.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// The bank catalogue of the main window: the T_Menu entries of one category.
class Catalogue
{
public:
    struct Entry
    {
        QString name;     // F_BankName, as stored (blanks kept)
        QByteArray image; // F_Image, a BMP file's bytes
    };

    // The entries of category 1 (private) or 2 (corporate) in the order the database returns
    // them, handed over one by one as they are read, so that the pictures of a large catalogue
    // are never all held at once; a step that returns false ends the reading. Throws AppError
    // when the statement fails.
    static void read(int category, const std::function<bool(const Entry &)> &take);
    // The same for the entries at positions first .. first + count - 1 of that order.
    static void readSlice(int category, int first, int count,
                          const std::function<bool(const Entry &)> &take);
    static QList<Entry> entries(int category);

    // The bank-list statement (F_BankSQL) of the entry shown with this caption; blanks at
    // either end of the caption do not count. Nothing when no entry of the category has that
    // name. Throws AppError when the lookup fails.
    static std::optional<QString> bankListStatement(int category, const QString &caption);

private:
    static void read(const SqlStatement &statement, const std::function<bool(const Entry &)> &take);
};
