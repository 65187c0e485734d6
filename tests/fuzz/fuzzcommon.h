#pragma once

// Shared by the fuzz targets. AppError is the program's way of refusing bad input, so it is an
// expected outcome; a crash, a sanitizer report, another exception or a broken FUZZ_CHECK is a
// finding.

#include "store/apperror.h"

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

[[noreturn]] inline void fuzzFail(const char *what, const char *file, int line)
{
    std::fprintf(stderr, "%s:%d: broken: %s\n", file, line, what);
    std::abort(); // libFuzzer keeps the input
}

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition))                                                                          \
            fuzzFail(#condition, __FILE__, __LINE__);                                              \
    } while (false)

inline QByteArray fuzzBytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// One input carries several arguments: it is cut at its first NUL bytes into at most `count`
// pieces (missing pieces are empty).
inline QList<QByteArray> fuzzPieces(const uint8_t *data, size_t size, int count)
{
    QList<QByteArray> pieces;
    QByteArray rest = fuzzBytes(data, size);
    while (pieces.size() < count - 1) {
        const qsizetype nul = rest.indexOf('\0');
        if (nul < 0)
            break;
        pieces.append(rest.left(nul));
        rest = rest.mid(nul + 1);
    }
    pieces.append(rest);
    while (pieces.size() < count)
        pieces.append(QByteArray());
    return pieces;
}

// Scratch folder for targets that go through files, removed at exit. scripts/fuzz points TMPDIR
// at a RAM disk: every save syncs the file, which on a real disk allows a hundred runs a second.
inline const QTemporaryDir &fuzzScratchDir()
{
    static const QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/velmora-fuzz-XXXXXX"));
    FUZZ_CHECK(dir.isValid());
    return dir;
}
