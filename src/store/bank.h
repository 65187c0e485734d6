#pragma once

#include <QString>

// One bank as the windows hand it on: the name its captions show and the code its tables and
// files are named after.
struct Bank
{
    QString name; // 银行名称, F_BankName
    QString code; // 银行编码, F_BankCode
};
