/*
 * Reads an Access file through libmdb and writes it as wire frames. The order is a Hello, one
 * Query frame per saved query, then for each user table a Table header, its Index frames, one Row
 * frame per row and a TableEnd with the rows sent, and finally Done. TableSender handles one
 * table; it lets libmdb find each row but decodes the values itself from the page buffer.
 * MdbFileReader owns the writer, writes its buffer out after every table, and on the first error
 * writes a single Failure frame and stops, so Done is sent only for a file read to its end.
 */
#include "access/reader/mdbfilereader.h"

#include "access/accesswire.h"

// libmdb's header needs glib.h first when included from C++.
#include <glib.h>
// clang-format off
#include <mdbtools.h>
// clang-format on

#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <vector>

namespace {
// Keeps the low 13 bits of the start that mdb_find_row returns, the part then used as the row's
// offset in the page.
constexpr int OffsetMask = 0x1fff;
// Size of the in-row header of a memo or OLE value; values shorter than this are taken as empty.
constexpr int MemoOverhead = 12;

// Deleters that let unique_ptr close the database and free each table definition on every early
// return.
struct HandleCloser
{
    void operator()(MdbHandle *mdb) const { mdb_close(mdb); }
};
struct TableFreer
{
    void operator()(MdbTableDef *table) const { mdb_free_tabledef(table); }
};

// Little-endian: the loop begins at the last byte, so p[0] ends lowest. Example: 0x10 0x27 and six
// zero bytes give 10000, one unit of money counted in ten-thousandths.
std::int64_t readInt64(const unsigned char *p)
{
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | p[i];
    return std::int64_t(value);
}

// The shortest decimal that gives the same single back, so 0.1 stays 0.1 as a double.
double singleAsDouble(float value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text - 1, value);
    *result.ptr = '\0';
    return std::strtod(text, nullptr);
}

// Jet 4 text: UTF-16LE, or, after the marker FF FE, "compressed": runs of one byte per character
// (the high byte zero) and runs of two, switched by a zero byte.
void decodeJetText(const unsigned char *p, std::size_t length, std::vector<std::uint16_t> &units)
{
    if (length >= 2 && p[0] == 0xff && p[1] == 0xfe) {
        bool compressed = true;
        for (std::size_t i = 2; i < length;) {
            if (p[i] == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                units.push_back(p[i++]);
            } else if (i + 1 < length) {
                units.push_back(std::uint16_t(p[i] | (p[i + 1] << 8)));
                i += 2;
            } else {
                break;
            }
        }
        return;
    }
    for (std::size_t i = 0; i + 1 < length; i += 2)
        units.push_back(std::uint16_t(p[i] | (p[i + 1] << 8)));
}

// A surrogate pair is one character; a lone surrogate becomes U+FFFD.
void appendUtf8(const std::vector<std::uint16_t> &units, std::string &out)
{
    for (std::size_t i = 0; i < units.size(); ++i) {
        std::uint32_t c = units[i];
        if (c >= 0xd800 && c <= 0xdbff && i + 1 < units.size() && units[i + 1] >= 0xdc00 &&
            units[i + 1] <= 0xdfff) {
            c = 0x10000 + ((c - 0xd800) << 10) + (units[i + 1] - 0xdc00);
            ++i;
        } else if (c >= 0xd800 && c <= 0xdfff) {
            c = 0xfffd;
        }
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xc0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3f)));
        } else if (c < 0x10000) {
            out.push_back(char(0xe0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3f)));
            out.push_back(char(0x80 | (c & 0x3f)));
        } else {
            out.push_back(char(0xf0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3f)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3f)));
            out.push_back(char(0x80 | (c & 0x3f)));
        }
    }
}

// Sends one table through the reader's writer and reports errors through m_out.fail. The scratch
// buffers are members so their capacity is reused from row to row.
class TableSender
{
public:
    TableSender(MdbFileReader &out, MdbHandle *mdb, MdbTableDef *table)
        : m_out(out), m_w(out.writer()), m_mdb(mdb), m_table(table)
    {
    }

    bool send();

private:
    void sendHeader();
    void sendIndexes();
    bool sendRow(std::vector<MdbField> &fields, std::vector<int> &order);
    bool sendValue(MdbColumn *col, const MdbField &field);
    bool readLongValue(MdbColumn *col, const MdbField &field, std::string &bytes);
    void sendText(const char *source, std::size_t length);

    MdbFileReader &m_out;
    WireWriter &m_w;
    MdbHandle *m_mdb;
    MdbTableDef *m_table;
    std::string m_longValue;
    std::vector<char> m_textBuffer;
    std::vector<std::uint16_t> m_units;
    std::string m_utf8;
};

// Returns false with the Failure frame already written. Example: a table declaring 1000 rows is
// refused once more than 102000 rows come back.
bool TableSender::send()
{
    sendHeader();
    sendIndexes();
    std::vector<MdbField> fields(m_table->num_cols);
    std::vector<int> order(m_table->num_cols);
    // A damaged page map can send the scan round in circles: far more rows than the table
    // says it has means damage.
    const std::uint64_t limit = std::uint64_t(m_table->num_rows) * 2 + 100000;
    std::uint64_t rows = 0;
    mdb_rewind_table(m_table);
    while (mdb_fetch_row(m_table)) {
        if (++rows > limit)
            return m_out.fail("row count past the table's own");
        if (!sendRow(fields, order))
            return false;
        m_out.flushIfFull();
    }
    m_w.begin(AccessWire::TableEnd);
    m_w.u64(rows);
    m_w.end();
    return true;
}

// Writes the column fields in the order the Table frame declares; counts, sizes, precision and
// scale are cut to the frame's field widths.
void TableSender::sendHeader()
{
    m_w.begin(AccessWire::Table);
    m_w.bytes(m_table->name);
    m_w.u32(m_table->num_rows);
    m_w.u16(std::uint16_t(m_table->num_cols));
    for (unsigned int i = 0; i < m_table->num_cols; ++i) {
        auto *col = static_cast<MdbColumn *>(g_ptr_array_index(m_table->columns, i));
        m_w.bytes(col->name);
        m_w.u8(std::uint8_t(col->col_type));
        m_w.u8(std::uint8_t((col->is_long_auto ? AccessWire::AutoNumber : 0) |
                            (col->is_uuid_auto ? AccessWire::AutoGuid : 0)));
        m_w.u16(std::uint16_t(col->col_size));
        m_w.u8(std::uint8_t(col->col_prec));
        m_w.u8(std::uint8_t(col->col_scale));
    }
    m_w.end();
}

// A table whose indexes cannot be read sends none and is still sent. Type 1 wins over the unique
// flag. libmdb's key column numbers are sent one lower, 0-based.
void TableSender::sendIndexes()
{
    if (!mdb_read_indices(m_table))
        return;
    for (unsigned int i = 0; i < m_table->num_idxs; ++i) {
        auto *idx = static_cast<MdbIndex *>(g_ptr_array_index(m_table->indices, i));
        if (idx->index_type == 2 || idx->num_keys == 0 || idx->num_keys > MDB_MAX_IDX_COLS)
            continue; // the other side of a relationship, not an index of this table
        std::uint8_t kind = AccessWire::PlainIndex;
        if (idx->index_type == 1)
            kind = AccessWire::PrimaryKey;
        else if (idx->flags & MDB_IDX_UNIQUE)
            kind = AccessWire::UniqueIndex;
        m_w.begin(AccessWire::Index);
        m_w.u8(kind);
        m_w.bytes(idx->name);
        m_w.u8(std::uint8_t(idx->num_keys));
        for (unsigned int k = 0; k < idx->num_keys; ++k) {
            m_w.u16(std::uint16_t(idx->key_col_num[k] - 1));
            m_w.u8(idx->key_col_order[k] == MDB_DESC ? 1 : 0);
        }
        m_w.end();
    }
}

// fields and order are reused across rows. order maps each table column to the cracked field
// holding it, or -1 when the row has no field for it, and such a column is sent as null.
bool TableSender::sendRow(std::vector<MdbField> &fields, std::vector<int> &order)
{
    // mdb_fetch_row() leaves the row's page in pg_buf and only reports the length of a value,
    // which is 0 for NULL and for empty text alike: crack the row again for its null mask.
    int start = 0;
    std::size_t size = 0;
    // The minus one addresses the row just fetched, since cur_row is past it once mdb_fetch_row
    // returns.
    if (mdb_find_row(m_mdb, int(m_table->cur_row) - 1, &start, &size) != 0)
        return m_out.fail("row outside its page");
    start &= OffsetMask;
    const int count = mdb_crack_row(m_table, start, size, fields.data());
    if (count < 0)
        return m_out.fail("row cannot be split into columns");
    std::fill(order.begin(), order.end(), -1);
    for (unsigned int i = 0; i < m_table->num_cols; ++i) {
        const int column = fields[i].colnum;
        if (column < 0 || column >= int(m_table->num_cols))
            return m_out.fail("row names a column the table does not have");
        order[column] = int(i);
    }
    // The Row frame is begun only after every field's column number has been checked; a failure
    // partway through a value is discarded by fail.
    m_w.begin(AccessWire::Row);
    for (unsigned int c = 0; c < m_table->num_cols; ++c) {
        auto *col = static_cast<MdbColumn *>(g_ptr_array_index(m_table->columns, c));
        if (order[c] < 0) {
            m_w.nullValue();
            continue;
        }
        if (!sendValue(col, fields[order[c]]))
            return false;
    }
    m_w.end();
    return true;
}

// Checks that the field lies inside the page, then reads fixed-size values little-endian from the
// page buffer, each needing at least its width. Money goes as an integer of ten-thousandths, dates
// as the raw day-count double, decimals as libmdb's text. Example: an Int16 stored as FE FF is
// sent as -2.
bool TableSender::sendValue(MdbColumn *col, const MdbField &field)
{
    // A Yes/No value lives in the null mask itself: a set bit is Yes.
    if (col->col_type == MDB_BOOL) {
        m_w.boolValue(!field.is_null);
        return true;
    }
    if (field.is_null) {
        m_w.nullValue();
        return true;
    }
    const int pageSize = int(m_mdb->fmt->pg_size);
    // Example: with 4096-byte pages, a field starting at 4090 with size 8 is refused.
    if (field.start < 0 || field.siz < 0 || field.start + field.siz > pageSize)
        return m_out.fail("value outside its page");
    const unsigned char *p = m_mdb->pg_buf + field.start;
    auto fixed = [&](int needed) { return field.siz >= needed; };
    switch (col->col_type) {
    case MDB_BYTE:
        if (!fixed(1))
            return m_out.fail("short value");
        m_w.integerValue(p[0]);
        return true;
    case MDB_INT:
        if (!fixed(2))
            return m_out.fail("short value");
        m_w.integerValue(std::int16_t(p[0] | (p[1] << 8)));
        return true;
    case MDB_LONGINT:
    case MDB_COMPLEX:
        if (!fixed(4))
            return m_out.fail("short value");
        m_w.integerValue(std::int32_t(std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) |
                                      (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24)));
        return true;
    case MDB_MONEY:
        if (!fixed(8))
            return m_out.fail("short value");
        m_w.integerValue(readInt64(p)); // ten-thousandths
        return true;
    case MDB_FLOAT: {
        if (!fixed(4))
            return m_out.fail("short value");
        float value = 0;
        std::memcpy(&value, p, sizeof value);
        m_w.realValue(singleAsDouble(value));
        return true;
    }
    case MDB_DOUBLE:
    case MDB_DATETIME: {
        if (!fixed(8))
            return m_out.fail("short value");
        double value = 0;
        std::memcpy(&value, p, sizeof value);
        m_w.realValue(value);
        return true;
    }
    case MDB_TEXT:
        sendText(reinterpret_cast<const char *>(p), std::size_t(field.siz));
        return true;
    case MDB_BINARY:
    case MDB_REPID:
        m_w.bytesValue(std::string_view(reinterpret_cast<const char *>(p), field.siz));
        return true;
    case MDB_NUMERIC: {
        if (!fixed(17))
            return m_out.fail("short value");
        char *text = mdb_numeric_to_string(m_mdb, field.start, col->col_scale, col->col_prec);
        m_w.textValue(text ? text : "");
        g_free(text);
        return true;
    }
    case MDB_MEMO:
    case MDB_OLE: {
        if (!readLongValue(col, field, m_longValue))
            return false;
        if (col->col_type == MDB_MEMO)
            sendText(m_longValue.data(), m_longValue.size());
        else
            m_w.bytesValue(m_longValue);
        return true;
    }
    // Any type without a case here is sent as null rather than refused.
    default:
        m_w.nullValue();
        return true;
    }
}

// Memo and OLE values: a 12-byte header in the row, the bytes inline or in a chain of pages.
bool TableSender::readLongValue(MdbColumn *col, const MdbField &field, std::string &bytes)
{
    bytes.clear();
    if (field.siz < MemoOverhead)
        return true; // an empty value
    unsigned char header[MemoOverhead];
    std::memcpy(header, m_mdb->pg_buf + field.start, MemoOverhead);
    const std::uint32_t declared =
        (std::uint32_t(header[0]) | (std::uint32_t(header[1]) << 8) |
         (std::uint32_t(header[2]) << 16) | (std::uint32_t(header[3]) << 24)) &
        0x3fffffff;
    if (declared > AccessWire::MaxFrame)
        return m_out.fail("long value larger than any the program keeps");
    std::vector<char> chunk(std::size_t(m_mdb->fmt->pg_size) * 2);
    void *const saved = col->bind_ptr;
    col->bind_ptr = chunk.data();
    col->cur_value_start = field.start;
    col->cur_value_len = field.siz;
    std::size_t length = mdb_ole_read(m_mdb, col, header, chunk.size());
    bool ok = true;
    while (length > 0) {
        if (bytes.size() + length > declared || length > chunk.size()) {
            ok = false; // a chain that runs past its own length is a loop or damage
            break;
        }
        bytes.append(chunk.data(), length);
        length = mdb_ole_read_next(m_mdb, col, header);
    }
    col->bind_ptr = saved;
    if (!ok)
        return m_out.fail("long value runs past its length");
    return true;
}

void TableSender::sendText(const char *source, std::size_t length)
{
    if (IS_JET3(m_mdb)) {
        // Code page text: libmdb's conversion, at most twice the stored bytes.
        const std::size_t capacity = length * 2 + 16;
        if (m_textBuffer.size() < capacity)
            m_textBuffer.resize(capacity);
        m_textBuffer[0] = '\0';
        if (length > 0)
            mdb_unicode2ascii(m_mdb, source, length, m_textBuffer.data(), capacity);
        // The length comes from strlen, so the converted text ends at its first NUL.
        m_w.textValue(std::string_view(m_textBuffer.data(), std::strlen(m_textBuffer.data())));
        return;
    }
    // UTF-16 of our own: libmdb's conversion takes it as UCS-2 and turns every character past
    // the Basic Multilingual Plane into "??".
    m_units.clear();
    decodeJetText(reinterpret_cast<const unsigned char *>(source), length, m_units);
    m_utf8.clear();
    appendUtf8(m_units, m_utf8);
    m_w.textValue(m_utf8);
}
} // namespace

// Writes whatever the writer holds to the output stream and empties it. The large buffer main set
// on that stream decides when the bytes reach the descriptor.
void MdbFileReader::flush()
{
    const std::string &data = m_writer.buffer();
    if (!data.empty())
        std::fwrite(data.data(), 1, data.size(), m_out);
    m_writer.clear();
}

// Flushes both the writer and the stream so the Failure frame is out before the process ends. It
// always returns false, so callers can return its result directly.
bool MdbFileReader::fail(const std::string &message)
{
    // A row cut off halfway is dropped: the failure is a frame of its own.
    m_writer.abandon();
    m_writer.begin(AccessWire::Failure);
    m_writer.bytes(message);
    m_writer.end();
    flush();
    std::fflush(m_out);
    return false;
}

bool MdbFileReader::run(const char *path)
{
    // Hello is written before any check, so even a run that fails at once starts with it.
    m_writer.begin(AccessWire::Hello);
    m_writer.u32(AccessWire::Version);
    m_writer.end();

    // A file that cannot be opened at all says why, rather than "not an Access database".
    if (std::FILE *probe = std::fopen(path, "rb"))
        std::fclose(probe);
    else
        return fail(std::string("cannot open the file: ") + std::strerror(errno));
    std::unique_ptr<MdbHandle, HandleCloser> mdb(mdb_open(path, MDB_NOFLAGS));
    if (!mdb)
        return fail("not an Access database");
    if (!mdb_read_catalog(mdb.get(), MDB_ANY))
        return fail("catalogue unreadable");
    mdb_set_date_fmt(mdb.get(), "%Y-%m-%d %H:%M:%S");

    // All saved queries are announced in one pass, before any table.
    for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_QUERY) {
            m_writer.begin(AccessWire::Query);
            m_writer.bytes(entry->object_name);
            m_writer.end();
        }
    }
    for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        // System tables and other non-table objects are skipped.
        if (entry->object_type != MDB_TABLE || mdb_is_system_table(entry))
            continue;
        std::unique_ptr<MdbTableDef, TableFreer> table(mdb_read_table(entry));
        if (!table)
            return fail(std::string("table unreadable: ") + entry->object_name);
        if (!mdb_read_columns(table.get()))
            return fail(std::string("columns unreadable: ") + entry->object_name);
        TableSender sender(*this, mdb.get(), table.get());
        if (!sender.send())
            return false;
        // Each finished table is written out before the next one is read.
        flush();
    }
    m_writer.begin(AccessWire::Done);
    m_writer.end();
    flush();
    return true;
}
