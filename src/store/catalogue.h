#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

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
    // them. Throws AppError when the statement fails.
    static QList<Entry> entries(int category);
};
