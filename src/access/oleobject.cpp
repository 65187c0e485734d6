#include "access/oleobject.h"

namespace {
// Access's OLE object header starts with this signature, then its own length.
constexpr uchar Signature0 = 0x15;
constexpr uchar Signature1 = 0x1c;

quint32 u32At(const QByteArray &bytes, qsizetype at)
{
    if (at < 0 || at > bytes.size() - 4)
        return 0xffffffffu;
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData() + at);
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

quint16 u16At(const QByteArray &bytes, qsizetype at)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData() + at);
    return quint16(p[0] | (p[1] << 8));
}

// A bitmap file header at `at` whose own length fits in what follows.
qsizetype bitmapLength(const QByteArray &bytes, qsizetype at)
{
    if (at < 0 || at > bytes.size() - 14 || bytes.at(at) != 'B' || bytes.at(at + 1) != 'M')
        return -1;
    const quint32 length = u32At(bytes, at + 2);
    const quint32 pixels = u32At(bytes, at + 10);
    if (length < 26 || qsizetype(length) > bytes.size() - at || pixels >= length)
        return -1;
    return qsizetype(length);
}

// The OLE 1.0 stream: version, format, class name, topic, item, then the native data's length
// and the data. Returns where the native data starts, or -1.
qsizetype nativeDataStart(const QByteArray &bytes, qsizetype at, quint32 *length)
{
    at += 8; // version and format
    for (int i = 0; i < 3; ++i) {
        const quint32 size = u32At(bytes, at);
        if (size > quint32(bytes.size()))
            return -1;
        at += 4 + qsizetype(size);
    }
    *length = u32At(bytes, at);
    at += 4;
    if (*length > quint32(bytes.size()) || at + qsizetype(*length) > bytes.size())
        return -1;
    return at;
}
} // namespace

bool OleObject::isWrapped(const QByteArray &value)
{
    return value.size() >= 4 && uchar(value.at(0)) == Signature0 &&
           uchar(value.at(1)) == Signature1;
}

QByteArray OleObject::unwrap(const QByteArray &value, bool *wasWrapped)
{
    if (wasWrapped)
        *wasWrapped = false;
    if (!isWrapped(value))
        return value;
    const qsizetype headerLength = u16At(value, 2);
    if (headerLength < 4 || headerLength > value.size())
        return value;
    quint32 nativeLength = 0;
    qsizetype at = nativeDataStart(value, headerLength, &nativeLength);
    qsizetype length = at >= 0 ? bitmapLength(value, at) : -1;
    if (length < 0 || length > qsizetype(nativeLength)) {
        // Another packaging: the first bitmap header that holds together.
        length = -1;
        for (at = value.indexOf("BM", headerLength); at >= 0; at = value.indexOf("BM", at + 1)) {
            length = bitmapLength(value, at);
            if (length >= 0)
                break;
        }
    }
    if (at < 0 || length < 0)
        return value;
    if (wasWrapped)
        *wasWrapped = true;
    return value.mid(at, length);
}
