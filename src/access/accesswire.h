#pragma once

#include <cstdint>

// The frames the reader process sends to the program over its standard output. Each frame is
// a tag byte, a little-endian 32-bit payload length and the payload. Strings and byte strings
// are a 32-bit length and the bytes; numbers are little-endian.
namespace AccessWire {

constexpr std::uint32_t Version = 1;
// No single frame is larger: a picture or a memo past this is refused as damage.
constexpr std::uint32_t MaxFrame = 64u * 1024u * 1024u;

enum Frame : std::uint8_t
{
    Hello = 'H',    // u32 version
    Query = 'Q',    // string name: a saved query, not imported
    Table = 'T',    // string name, u32 row count, u16 columns, then per column: string name,
                    // u8 type, u8 flags, u16 size, u8 precision, u8 scale
    Index = 'I',    // u8 kind, string name, u8 columns, then per column: u16 number, u8 descending
    Row = 'R',      // per column one value
    TableEnd = 'E', // u64 rows sent
    Done = 'D',
    Failure = 'X' // string message
};

enum Value : std::uint8_t
{
    Null = 0,
    Integer = 1, // i64
    Real = 2,    // f64
    Text = 3,    // string (UTF-8)
    Bytes = 4,   // byte string
    False = 5,
    True = 6
};

enum ColumnFlag : std::uint8_t
{
    AutoNumber = 1,
    AutoGuid = 2
};

enum IndexKind : std::uint8_t
{
    PlainIndex = 0,
    PrimaryKey = 1,
    UniqueIndex = 2
};

// The Access column types as the file stores them.
enum ColumnType : std::uint8_t
{
    Boolean = 0x01,
    Byte = 0x02,
    Int16 = 0x03,
    Int32 = 0x04,
    Money = 0x05,
    Single = 0x06,
    Double = 0x07,
    DateTime = 0x08,
    Binary = 0x09,
    ShortText = 0x0a,
    Ole = 0x0b,
    Memo = 0x0c,
    ReplicationId = 0x0f,
    Decimal = 0x10,
    Complex = 0x12
};

} // namespace AccessWire
