// The reader process's frames from any bytes, cut into pieces at places the input chooses:
// either AppError or messages that agree with the frames' own counts.

#include "access/wirereader.h"
#include "fuzzcommon.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte sets the piece size, as a pipe delivers what it has.
    const size_t piece = 1 + data[0] % 97;
    WireReader reader;
    WireMessage message;
    try {
        for (size_t at = 1; at < size; at += piece) {
            const size_t length = std::min(piece, size - at);
            reader.feed(reinterpret_cast<const char *>(data + at), qsizetype(length));
            while (reader.next(message)) {
                if (message.kind == WireMessage::Kind::Row)
                    FUZZ_CHECK(message.values.size() == reader.columnCount());
                if (message.kind == WireMessage::Kind::Index) {
                    for (const int column : message.index.columns)
                        FUZZ_CHECK(column >= 0 && column < reader.columnCount());
                }
            }
        }
    } catch (const AppError &) {
    }
    return 0;
}
