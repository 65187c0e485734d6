#pragma once

#include "access/wirewriter.h"

#include <cstdio>
#include <string>

// Reads one Access file with libmdb and writes every user table (columns, indexes, rows) and
// the names of the saved queries as frames to a stream. Runs in a process of its own: the
// library can crash on a damaged file, and then only this process goes down.
class MdbFileReader
{
public:
    explicit MdbFileReader(std::FILE *out) : m_out(out) {}
    // False when the file could not be read; a failure frame has then been sent.
    bool run(const char *path);

    // Frames are sent in batches of about this size.
    static constexpr std::size_t FlushSize = 256 * 1024;

    void flushIfFull()
    {
        if (m_writer.buffer().size() >= FlushSize)
            flush();
    }
    void flush();
    bool fail(const std::string &message);
    WireWriter &writer() { return m_writer; }

private:
    std::FILE *m_out;
    WireWriter m_writer;
};
