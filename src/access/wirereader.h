#pragma once

#include "access/accesstable.h"

#include <QByteArray>

// Decodes the reader process's frames (see accesswire.h) from bytes that arrive in pieces.
// Anything that does not follow the format throws AppError: the reader is ours, so a broken
// frame means the process went wrong.
class WireReader
{
public:
    void feed(const char *data, qsizetype size);
    // Fills message with the next whole frame; false when more bytes are needed.
    bool next(WireMessage &message);
    // True when bytes are left over that make no whole frame.
    bool hasPartialFrame() const { return m_pos < m_buffer.size(); }
    int columnCount() const { return int(m_columns.size()); }

private:
    void parse(quint8 tag, const char *payload, quint32 size, WireMessage &message);

    QByteArray m_buffer;
    qsizetype m_pos = 0;
    QList<AccessColumn> m_columns; // of the table whose rows come now
    bool m_inTable = false;
    bool m_greeted = false;
};
