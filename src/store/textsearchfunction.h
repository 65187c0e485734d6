#pragma once

#include <QString>
#include <QVariant>

// An SQL function for SQLite connections: name()(text, v1, v2, ...) is 1 when one of the values
// holds the text, ASCII letters in any case, as LIKE '%text%' would find it; else 0. Numbers
// are written out as SQLite writes them, but only when the text could be part of one.
class TextSearchFunction
{
public:
    static QString name();
    // handle: the driver's handle of an open SQLite connection. False when it is none.
    static bool install(const QVariant &handle);
    // The search itself, on UTF-8 bytes; exposed for tests.
    static bool contains(const QByteArray &haystack, const QByteArray &foldedNeedle);
    static QByteArray fold(const QByteArray &text); // ASCII letters to lower case
    static bool couldBeInNumber(const QByteArray &text);
};
