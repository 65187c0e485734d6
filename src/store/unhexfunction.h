#pragma once

#include <QVariant>

// velmora_unhex(text): the bytes the hexadecimal text spells, for SQLite connections, which
// have no such function before 3.41; how the history's rows give pictures back.
class UnhexFunction
{
public:
    // handle: the driver's handle of an open SQLite connection. False when it is none.
    static bool install(const QVariant &handle);
};
