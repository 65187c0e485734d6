#pragma once

#include <QString>

// The process-wide choices through which the windows hand each other their work.
// Texts start empty and are never reset between uses.
struct AppState
{
    static inline QString CurrentCategory;
    static inline QString BankListSql;
    static inline QString CurrentBankName;
    static inline QString CurrentBankCode;
    static inline QString AccountListSql;
    static inline QString SelectedAccountId;
    static inline QString AccountsConnectionString;
    static inline QString CatalogueConnectionString;

    // Names of the two connections (see Connection).
    static QString AccountsConnection();
    static QString CatalogueConnection();
};
