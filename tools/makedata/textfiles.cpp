/*
 * Reads source text as strict UTF-8 and writes the UTF-16LE, byte-order-marked, CR LF form. Writes
 * replace the target file as a whole or leave it unchanged.
 */
#include "textfiles.h"

#include "builderror.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

QString TextFiles::readUtf8(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw BuildError(QStringLiteral("%1: %2").arg(path, file.errorString()));
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString text = decode(file.readAll());
    // Bytes that are not valid UTF-8 make the build fail instead of becoming replacement
    // characters.
    if (decode.hasError())
        throw BuildError(QStringLiteral("%1: not valid UTF-8").arg(path));
    return text;
}

QByteArray TextFiles::toWindowsUnicode(const QString &text)
{
    QString crlf = text;
    // CR LF is first turned into LF so it does not grow to CR CR LF: "a\r\nb\n" becomes "a\nb\n"
    // and then "a\r\nb\r\n".
    crlf.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    crlf.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    QStringEncoder encode(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    return encode(crlf);
}

void TextFiles::write(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // A short write or a failed commit throws and leaves any earlier file at the path in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw BuildError(QStringLiteral("%1: %2").arg(path, file.errorString()));
}
