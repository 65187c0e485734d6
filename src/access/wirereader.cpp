/*
 * Decodes the reader process's byte stream into WireMessage values. feed appends incoming bytes to
 * one buffer. next waits for a whole frame (a tag byte, a little-endian 32-bit length, then that
 * many payload bytes) and hands it to parse. parse reads the payload through Cursor and checks the
 * frame order: Hello must come first, Index and Row frames appear only between Table and TableEnd,
 * and Done appears only outside a table. m_columns holds the open table's columns, because Row
 * frames carry values only. Every break in the format throws AppError through broken.
 */
#include "access/wirereader.h"

#include "access/accesswire.h"
#include "store/apperror.h"

#include <cstring>

namespace {
[[noreturn]] void broken(const char *what)
{
    throw AppError(QStringLiteral("读取程序送来的数据有误：%1").arg(QLatin1String(what)));
}

// Reads one payload from front to back. Every read goes through take, so no read passes the end of
// the frame.
class Cursor
{
public:
    Cursor(const char *data, quint32 size) : m_data(data), m_size(size) {}

    quint8 u8() { return quint8(*take(1)); }
    quint16 u16()
    {
        const auto *p = reinterpret_cast<const uchar *>(take(2));
        // Little-endian: the bytes 0x34 0x12 give 0x1234. WireWriter::u16 writes the low byte
        // first to match.
        return quint16(p[0] | (p[1] << 8));
    }
    quint32 u32()
    {
        const auto *p = reinterpret_cast<const uchar *>(take(4));
        return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
    }
    quint64 u64()
    {
        // The low half comes first on the wire. The two reads are separate statements so their
        // order is fixed; within one expression it would not be.
        const quint64 low = u32();
        return low | (quint64(u32()) << 32);
    }
    double f64()
    {
        const quint64 bits = u64();
        double value = 0;
        // The eight bytes are the double's bit pattern as WireWriter::f64 copied it, so the value
        // comes back bit for bit.
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    QByteArray bytes()
    {
        const quint32 length = u32();
        // take checks the length against the bytes that remain, so a bad length throws instead of
        // reading past the payload.
        return QByteArray(take(length), qsizetype(length));
    }
    QString text() { return QString::fromUtf8(bytes()); }
    bool atEnd() const { return m_pos == m_size; }

private:
    const char *take(quint32 count)
    {
        // The check is a subtraction so that count + m_pos cannot overflow, and m_pos never
        // exceeds m_size. Example: size 10, pos 8, count 3 gives 3 > 2, which throws.
        if (count > m_size - m_pos)
            broken("frame too short");
        const char *p = m_data + m_pos;
        m_pos += count;
        return p;
    }

    const char *m_data;
    quint32 m_size;
    quint32 m_pos = 0;
};

QVariant value(Cursor &in)
{
    // The first byte of each value is its type tag. Null and the two booleans carry no further
    // bytes.
    switch (in.u8()) {
    case AccessWire::Null:
        return {};
    case AccessWire::Integer:
        // WireWriter sends the signed integer as unsigned bits, and this cast restores negative
        // numbers.
        return QVariant(qint64(in.u64()));
    case AccessWire::Real:
        return QVariant(in.f64());
    case AccessWire::Text:
        return QVariant(in.text());
    case AccessWire::Bytes:
        return QVariant(in.bytes());
    case AccessWire::False:
        return QVariant(false);
    case AccessWire::True:
        return QVariant(true);
    default:
        broken("unknown value");
    }
}
} // namespace

void WireReader::feed(const char *data, qsizetype size)
{
    // Once every byte has been consumed, the buffer restarts empty, so it does not grow over a
    // long stream.
    if (m_pos > 0 && m_pos == m_buffer.size()) {
        m_buffer.clear();
        m_pos = 0;
    } else if (m_pos > (1 << 20)) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    m_buffer.append(data, size);
}

bool WireReader::next(WireMessage &message)
{
    const qsizetype available = m_buffer.size() - m_pos;
    // The five header bytes are the tag and the length. Fewer than five means the header itself is
    // still incomplete.
    if (available < 5)
        return false;
    const auto *p = reinterpret_cast<const uchar *>(m_buffer.constData() + m_pos);
    const quint32 size =
        quint32(p[1]) | (quint32(p[2]) << 8) | (quint32(p[3]) << 16) | (quint32(p[4]) << 24);
    // An oversized length is refused before its bytes are awaited, so a corrupt header cannot make
    // the buffer grow toward it.
    if (size > AccessWire::MaxFrame)
        broken("frame too large");
    // Example: the header says 10 and 12 bytes are available; 12 - 5 = 7 < 10, so the reader waits
    // for more.
    if (available - 5 < qsizetype(size))
        return false;
    const quint8 tag = p[0];
    // payload points into m_buffer and stays valid only until the next feed. parse is done with it
    // before next returns.
    const char *payload = m_buffer.constData() + m_pos + 5;
    m_pos += 5 + qsizetype(size);
    parse(tag, payload, size, message);
    return true;
}

void WireReader::parse(quint8 tag, const char *payload, quint32 size, WireMessage &message)
{
    Cursor in(payload, size);
    // Any frame before the greeting is refused, and a second Hello is refused below, so the
    // version is checked once and first.
    if (!m_greeted && tag != AccessWire::Hello)
        broken("no greeting");
    switch (tag) {
    case AccessWire::Hello:
        if (m_greeted || in.u32() != AccessWire::Version)
            broken("wrong greeting");
        m_greeted = true;
        message.kind = WireMessage::Kind::Hello;
        break;
    case AccessWire::Query:
        message.kind = WireMessage::Kind::Query;
        message.name = in.text();
        break;
    case AccessWire::Table: {
        if (m_inTable)
            broken("table inside a table");
        message.kind = WireMessage::Kind::Table;
        message.name = in.text();
        // declaredRows is the count the file states. The rows actually sent arrive later in
        // TableEnd's sentRows, and the two are kept apart.
        message.declaredRows = in.u32();
        const quint16 count = in.u16();
        if (count == 0)
            broken("table without columns");
        message.columns.clear();
        for (quint16 i = 0; i < count; ++i) {
            AccessColumn column;
            column.name = in.text();
            column.type = in.u8();
            column.flags = in.u8();
            column.size = in.u16();
            column.precision = in.u8();
            column.scale = in.u8();
            message.columns.append(column);
        }
        // The column list is kept past this message because Row frames are decoded against it
        // until TableEnd.
        m_columns = message.columns;
        m_inTable = true;
        break;
    }
    case AccessWire::Index: {
        if (!m_inTable)
            broken("index outside a table");
        message.kind = WireMessage::Kind::Index;
        message.index = AccessIndex();
        message.index.kind = in.u8();
        message.index.name = in.text();
        const quint8 count = in.u8();
        for (quint8 i = 0; i < count; ++i) {
            const int column = in.u16();
            // Index columns are positions in the table's column list, so a position at or past its
            // size throws.
            if (column >= m_columns.size())
                broken("index on a column the table does not have");
            message.index.columns.append(column);
            // Each column is followed by its own flag; any non-zero byte means descending.
            message.index.descending.append(in.u8() != 0);
        }
        break;
    }
    case AccessWire::Row:
        if (!m_inTable)
            broken("row outside a table");
        message.kind = WireMessage::Kind::Row;
        message.values.clear();
        // A row carries no count of its own: it holds exactly one value per column of the open
        // table.
        for (qsizetype i = 0; i < m_columns.size(); ++i)
            message.values.append(value(in));
        break;
    case AccessWire::TableEnd:
        if (!m_inTable)
            broken("end of a table never begun");
        message.kind = WireMessage::Kind::TableEnd;
        message.sentRows = in.u64();
        m_inTable = false;
        break;
    case AccessWire::Done:
        if (m_inTable)
            broken("end inside a table");
        message.kind = WireMessage::Kind::Done;
        break;
    case AccessWire::Failure:
        message.kind = WireMessage::Kind::Failure;
        message.name = in.text();
        break;
    default:
        broken("unknown frame");
    }
    // Each payload must be used up exactly. Leftover bytes mean the two sides disagree on the
    // format.
    if (!in.atEnd())
        broken("frame longer than its content");
}
