#include "widgets/textdecoder.h"

#include "store/apperror.h"

#include <QString>
#include <cctype>

const char EncipheredTitle[] = "5AC14AC05ABB4DC29311B32E678C28617D693B9B31";
const char TitleKey[] = "qmvtrcl";

namespace {
// Used when a caller passes no key; the cycle length stays 0, so only its first letter counts.
const char SubstituteKey[] = "dxmpqwz";

int hexPair(const QByteArray &pair)
{
    bool ok = !pair.isEmpty();
    for (char c : pair)
        ok = ok && std::isxdigit(static_cast<unsigned char>(c));
    if (!ok)
        throw AppError(
            QStringLiteral("'$%1' is not a valid integer value").arg(QString::fromLatin1(pair)));
    return pair.toInt(nullptr, 16);
}
} // namespace

QByteArray DecodeText(const QByteArray &source, const QByteArray &key)
{
    QByteArray result;
    if (source.isEmpty())
        return result;

    const qsizetype keyLength = key.size();
    const QByteArray usedKey = keyLength == 0 ? QByteArray(SubstituteKey) : key;

    int offset = hexPair(source.left(2));
    qsizetype k = 0;
    qsizetype p = 3; // positions count from 1, as the stored form was made
    do {
        const int value = hexPair(source.mid(p - 1, 2));
        k = k < keyLength ? k + 1 : 1;
        const int t = value ^ static_cast<unsigned char>(usedKey.at(k - 1));
        // 255, not 256: a pair equal to the previous one yields 255, never 0.
        result.append(static_cast<char>(t <= offset ? t + 255 - offset : t - offset));
        offset = value;
        p += 2;
    } while (p < source.size());
    return result;
}

QString applicationTitle()
{
    return QString::fromLocal8Bit(DecodeText(EncipheredTitle, TitleKey));
}
