#pragma once

#include <QByteArray>
#include <QString>

// Reading the UTF-8 sources and writing the files the program expects from a Windows machine.
class TextFiles
{
public:
    static QString readUtf8(const QString &path);
    // UTF-16LE with byte-order mark and CR LF line ends.
    static QByteArray toWindowsUnicode(const QString &text);
    // Replaces the file at once, so a failed build never leaves half of it.
    static void write(const QString &path, const QByteArray &bytes);
};
