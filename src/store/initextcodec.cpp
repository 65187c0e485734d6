#include "store/initextcodec.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

namespace {
// A BOM is cut off and added back by hand, so the converters must leave one alone; stateless, so
// a sequence cut off at the end still shows up instead of vanishing.
constexpr auto flags =
    QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless;

// Code page 936 and GB18030 come from ICU and are reachable by name only.
template <typename Converter> Converter makeConverter(IniTextCodec::Encoding encoding)
{
    switch (encoding) {
    case IniTextCodec::Encoding::Utf16Le:
        return Converter(QStringConverter::Utf16LE, flags);
    case IniTextCodec::Encoding::Utf16Be:
        return Converter(QStringConverter::Utf16BE, flags);
    case IniTextCodec::Encoding::Utf8Bom:
    case IniTextCodec::Encoding::Utf8:
        break;
    case IniTextCodec::Encoding::Cp936:
        return Converter("windows-936", flags);
    case IniTextCodec::Encoding::Gb18030:
        return Converter("GB18030", flags);
    }
    return Converter(QStringConverter::Utf8, flags);
}

bool isUtf16(IniTextCodec::Encoding encoding)
{
    return encoding == IniTextCodec::Encoding::Utf16Le ||
           encoding == IniTextCodec::Encoding::Utf16Be;
}
} // namespace

IniTextCodec::Encoding IniTextCodec::detect(const QByteArray &bytes)
{
    for (Encoding e : {Encoding::Utf16Le, Encoding::Utf16Be, Encoding::Utf8Bom}) {
        if (bytes.startsWith(bom(e)))
            return e;
    }
    // An empty file says nothing about its encoding; treat it as a new one.
    if (bytes.isEmpty())
        return newFileEncoding;
    // Plain ASCII is valid UTF-8 too, but Windows takes it for its ANSI code page and writes
    // Chinese into it as such. Code page 936 reads ASCII unchanged, so it needs no trial decode.
    if (isAscii(bytes))
        return Encoding::Cp936;
    if (decodesCleanly(bytes, Encoding::Utf8))
        return Encoding::Utf8;
    return decodesCleanly(bytes, Encoding::Cp936) ? Encoding::Cp936 : Encoding::Gb18030;
}

QString IniTextCodec::decode(const QByteArray &bytes, Encoding encoding)
{
    QByteArrayView body(bytes);
    if (body.startsWith(bom(encoding)))
        body = body.sliced(bom(encoding).size());
    // A file cut off in the middle of a UTF-16 unit loses the half unit.
    if (isUtf16(encoding) && body.size() % 2 != 0)
        body.chop(1);
    // The settings files are mostly ASCII: the code page converter, which is slow to open the
    // first time, would give back the same characters.
    if ((encoding == Encoding::Cp936 || encoding == Encoding::Gb18030) && isAscii(body))
        return QString::fromLatin1(body);
    auto decoder = makeConverter<QStringDecoder>(encoding);
    if (!decoder.isValid()) // no GB18030 without ICU; Latin-1 at least keeps the bytes
        return QString::fromLatin1(body);
    return decoder.decode(body);
}

QByteArray IniTextCodec::encode(const QString &text, Encoding encoding)
{
    auto encoder = makeConverter<QStringEncoder>(encoding);
    if (!encoder.isValid())
        return bom(encoding) + text.toLatin1();
    return bom(encoding) + QByteArray(encoder.encode(text));
}

QByteArray IniTextCodec::bom(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf16Le:
        return QByteArray("\xFF\xFE", 2);
    case Encoding::Utf16Be:
        return QByteArray("\xFE\xFF", 2);
    case Encoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF", 3);
    case Encoding::Utf8:
    case Encoding::Cp936:
    case Encoding::Gb18030:
        break;
    }
    return {};
}

bool IniTextCodec::decodesCleanly(QByteArrayView bytes, Encoding encoding)
{
    auto decoder = makeConverter<QStringDecoder>(encoding);
    const QString text = decoder.decode(bytes); // the decoder works only when its result is taken
    return decoder.isValid() && !decoder.hasError();
}

bool IniTextCodec::isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}
