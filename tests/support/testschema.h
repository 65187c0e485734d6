#pragma once

#include <QString>

// The tables every fixture of the windows starts from, as the delivered databases define them.
struct TestSchema
{
    static constexpr char LastBank[] =
        "CREATE TABLE T_LastBank (F_BankName TEXT, F_BankCode TEXT);\n";
    static constexpr char Menu[] =
        "CREATE TABLE T_Menu (F_TYPE INTEGER, F_BankName TEXT, F_BankSQL TEXT, F_Image BLOB);\n";
    static constexpr char MoneyConfig[] =
        "CREATE TABLE T_MoneyConfig (F_BankCode TEXT, indexID INTEGER);\n";

    // A bank's account table with a key, indexID and 备注, and its empty statement table.
    static QString plainBank(const QString &code)
    {
        return QStringLiteral("CREATE TABLE 帐户_%1 (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                              "indexID INTEGER, 备注 TEXT);\n"
                              "CREATE TABLE 帐户明细_%1 (indexID INTEGER);\n")
            .arg(code);
    }
};
