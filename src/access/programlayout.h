#pragma once

#include <QString>

// Whether a converted file is this program's own data: an Access file of another program, or the
// two files swapped, would otherwise replace the records with tables nothing reads.
class ProgramLayout
{
public:
    enum class File
    {
        Accounts,  // T_MoneyConfig and at least one 帐户_<code>
        Catalogue, // T_Menu and T_LastBank with the columns the program reads
    };
    // converted: the new SQLite file; source: the Access file it came from, for the message.
    // Throws AppError naming the file and what is missing.
    static void check(const QString &converted, File file, const QString &source);
};
