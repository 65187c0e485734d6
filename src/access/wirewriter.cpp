/*
 * Appends frames to one std::string that the reader process sends in batches. begin writes the tag
 * and a zeroed length field. The value writers then append the payload, little-endian as
 * WireReader expects, and end patches in the real length. m_frameStart marks where the open
 * frame's length field sits, so only the frame begun last can be ended or abandoned.
 */
#include "access/wirewriter.h"

#include "access/accesswire.h"

#include <cstring>

void WireWriter::begin(std::uint8_t frame)
{
    m_buffer.push_back(char(frame));
    m_frameStart = m_buffer.size();
    m_inFrame = true;
    u32(0);
}

void WireWriter::abandon()
{
    if (!m_inFrame)
        return;
    // Example: with the tag at 0 and m_frameStart at 1, resizing to 0 removes the tag, the length
    // and any partial payload.
    m_buffer.resize(m_frameStart - 1); // the tag byte goes too
    m_inFrame = false;
}

void WireWriter::end()
{
    // Example: with m_frameStart at 1 and ten payload bytes, the buffer is 15 long, so the length
    // is 15 - 1 - 4 = 10.
    const std::uint32_t length = std::uint32_t(m_buffer.size() - m_frameStart - 4);
    for (int i = 0; i < 4; ++i)
        m_buffer[m_frameStart + i] = char((length >> (8 * i)) & 0xff);
    m_inFrame = false;
}

void WireWriter::u8(std::uint8_t value)
{
    m_buffer.push_back(char(value));
}

void WireWriter::u16(std::uint16_t value)
{
    u8(value & 0xff);
    u8(value >> 8);
}

void WireWriter::u32(std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        u8((value >> (8 * i)) & 0xff);
}

void WireWriter::u64(std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        u8((value >> (8 * i)) & 0xff);
}

void WireWriter::f64(double value)
{
    std::uint64_t bits = 0;
    // The double's bit pattern is sent as is, so Cursor::f64 on the other side rebuilds the same
    // value.
    std::memcpy(&bits, &value, sizeof bits);
    u64(bits);
}

void WireWriter::bytes(std::string_view value)
{
    u32(std::uint32_t(value.size()));
    m_buffer.append(value);
}

void WireWriter::nullValue()
{
    u8(AccessWire::Null);
}

void WireWriter::integerValue(std::int64_t value)
{
    u8(AccessWire::Integer);
    // A negative number travels as its two's-complement bits, and WireReader casts it back to
    // signed.
    u64(std::uint64_t(value));
}

void WireWriter::realValue(double value)
{
    u8(AccessWire::Real);
    f64(value);
}

void WireWriter::textValue(std::string_view value)
{
    u8(AccessWire::Text);
    bytes(value);
}

void WireWriter::bytesValue(std::string_view value)
{
    u8(AccessWire::Bytes);
    bytes(value);
}

void WireWriter::boolValue(bool value)
{
    u8(value ? AccessWire::True : AccessWire::False);
}
