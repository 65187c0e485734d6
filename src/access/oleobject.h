#pragma once

#include <QByteArray>

// Pictures that Access stored through its OLE embedding carry an OLE header and an OLE 1.0
// stream around the bitmap file; the program wants the bitmap's own bytes.
class OleObject
{
public:
    // The BMP inside an OLE-wrapped value; any other bytes come back as they are.
    static QByteArray unwrap(const QByteArray &value, bool *wasWrapped = nullptr);
    static bool isWrapped(const QByteArray &value);
};
