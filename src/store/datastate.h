#pragma once

#include <QString>
#include <QStringList>

// What the program has open, for the main window's status bar: which data, and which of the
// tables every bank needs are missing from it.
class DataState
{
public:
    // The fixed tables, each on its connection: T_Menu and T_LastBank in the catalogue,
    // T_MoneyConfig with the accounts. A connection that cannot be opened counts as missing
    // all its tables.
    static QStringList missingTables();
    // "已打开本机数据", "已连接服务器 主机/数据库", or "数据不完整：缺少表 …".
    static QString summary();
};
