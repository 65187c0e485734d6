#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Builds the reader's frames (see accesswire.h). Plain C++: the reader process links no Qt.
class WireWriter
{
public:
    void begin(std::uint8_t frame);
    void end(); // fills in the length of the frame begun last
    // Drops the frame begun last and not ended, so that what follows is not read as part of it.
    void abandon();
    bool inFrame() const { return m_inFrame; }

    void u8(std::uint8_t value);
    void u16(std::uint16_t value);
    void u32(std::uint32_t value);
    void u64(std::uint64_t value);
    void f64(double value);
    void bytes(std::string_view value); // length and bytes

    void nullValue();
    void integerValue(std::int64_t value);
    void realValue(double value);
    void textValue(std::string_view value);
    void bytesValue(std::string_view value);
    void boolValue(bool value);

    const std::string &buffer() const { return m_buffer; }
    void clear() { m_buffer.clear(); }

private:
    std::string m_buffer;
    std::size_t m_frameStart = 0;
    bool m_inFrame = false;
};
