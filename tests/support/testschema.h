#pragma once

// The tables every fixture of the windows starts from, as the delivered databases define them.
struct TestSchema
{
    static constexpr char LastBank[] =
        "CREATE TABLE T_LastBank (F_BankName TEXT, F_BankCode TEXT);\n";
    static constexpr char Menu[] =
        "CREATE TABLE T_Menu (F_TYPE INTEGER, F_BankName TEXT, F_BankSQL TEXT, F_Image BLOB);\n";
    static constexpr char MoneyConfig[] =
        "CREATE TABLE T_MoneyConfig (F_BankCode TEXT, indexID INTEGER);\n";
};
