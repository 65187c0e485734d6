#pragma once

#include <QString>

// A bank code becomes part of table and file names; these checks keep it from changing
// what such a name means.
class BankCode
{
public:
    // Empty when the code is safe, else the reason in the user's words.
    static QString problem(const QString &code);
    // Throws AppError with the reason.
    static void check(const QString &code);
};
