// The title decoder on any source and key. Input: one byte giving the key length (mod 16), the
// key, then the source.

#include "fuzzcommon.h"
#include "widgets/textdecoder.h"

#include <algorithm>
#include <cctype>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype keyLength = std::min<qsizetype>(data[0] % 16, qsizetype(size) - 1);
    const QByteArray key = fuzzBytes(data + 1, size_t(keyLength));
    const QByteArray source = fuzzBytes(data + 1 + keyLength, size - 1 - size_t(keyLength));

    QByteArray result;
    try {
        result = DecodeText(source, key);
    } catch (const AppError &) {
        FUZZ_CHECK(!source.isEmpty());
        return 0;
    }
    if (source.isEmpty()) {
        FUZZ_CHECK(result.isEmpty());
        return 0;
    }
    // One byte per pair after the seed; a lone last digit counts as a pair only right after it.
    FUZZ_CHECK(source.size() >= 3);
    FUZZ_CHECK(result.size() == std::max<qsizetype>(1, (source.size() - 2) / 2));
    // Every digit that was read is hexadecimal, and their case does not matter.
    const qsizetype used = std::min<qsizetype>(source.size(), 2 + 2 * result.size());
    for (qsizetype i = 0; i < used; ++i)
        FUZZ_CHECK(std::isxdigit(static_cast<unsigned char>(source.at(i))));
    FUZZ_CHECK(DecodeText(source.toUpper(), key) == result);
    FUZZ_CHECK(DecodeText(source.toLower(), key) == result);
    return 0;
}
