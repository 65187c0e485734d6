#pragma once

#include <QByteArray>
#include <QString>

// Turns the bytes of an INI file into text and back, keeping the file's encoding and byte-order
// mark so that a rewrite changes only what was written.
class IniTextCodec
{
public:
    enum class Encoding
    {
        Utf16Le,
        Utf16Be,
        Utf8Bom,
        Utf8,
        Cp936,  // the ANSI code page of a Chinese Windows: what a file without BOM is there
        Gb18030 // files of ours from before, with sequences code page 936 does not know
    };

    // New files are UTF-16LE with a BOM: Windows then keeps Chinese names intact as well.
    static constexpr Encoding newFileEncoding = Encoding::Utf16Le;

    static Encoding detect(const QByteArray &bytes);
    static QString decode(const QByteArray &bytes, Encoding encoding);
    static QByteArray encode(const QString &text, Encoding encoding);

private:
    static QByteArray bom(Encoding encoding);
    static bool decodesCleanly(QByteArrayView bytes, Encoding encoding);
    static bool isAscii(QByteArrayView bytes);
};
