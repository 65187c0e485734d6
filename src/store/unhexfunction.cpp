/*
 * Registers a one-argument SQL function on an SQLite connection that turns hexadecimal text into a
 * blob.
 */
#include "store/unhexfunction.h"

#include <QByteArray>
#include <sqlite3.h>

namespace {
// NULL gives NULL; otherwise QByteArray::fromHex decodes the text, skipping characters that are
// not hex digits.
void unhex(sqlite3_context *context, int, sqlite3_value **arguments)
{
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(arguments[0]));
    const QByteArray bytes =
        QByteArray::fromHex(QByteArray(text, sqlite3_value_bytes(arguments[0])));
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since the local array is gone on return.
    sqlite3_result_blob(context, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}
} // namespace

bool UnhexFunction::install(const QVariant &handle)
{
    // Accepts only a QVariant holding a sqlite3 pointer; anything else gives false.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    auto *db = *static_cast<sqlite3 *const *>(handle.data());
    // A null handle or a failed registration gives false.
    return db && sqlite3_create_function_v2(db, "velmora_unhex", 1,
                                            SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                            nullptr, unhex, nullptr, nullptr, nullptr) == SQLITE_OK;
}
