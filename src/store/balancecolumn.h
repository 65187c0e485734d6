#pragma once

#include <QString>

// A balance column holds a state, not an amount: 余额, or a name ending in it (期末余额,
// 可用余额). Totals show its closing value, never a sum.
class BalanceColumn
{
public:
    static bool is(const QString &field);
    // "期末余额" for 余额; 可用余额 closes as 期末可用余额.
    static QString closingLabel(const QString &field);
};
