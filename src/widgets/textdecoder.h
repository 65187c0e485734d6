#pragma once

#include <QByteArray>

// The application title is kept only enciphered; this turns it back into bytes.
// Throws AppError on a source that is not made of hexadecimal pairs.
QByteArray DecodeText(const QByteArray &source, const QByteArray &key);

// The stored title, decoded and read as text in the local 8-bit code page.
QString applicationTitle();

extern const char EncipheredTitle[];
extern const char TitleKey[];
