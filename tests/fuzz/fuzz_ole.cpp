// OLE unwrapping from any bytes: plain values come back unchanged, unwrapped ones are a
// bitmap file lying inside the value.

#include "access/oleobject.h"
#include "fuzzcommon.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray value = fuzzBytes(data, size);
    bool wrapped = false;
    const QByteArray inner = OleObject::unwrap(value, &wrapped);
    if (!wrapped) {
        FUZZ_CHECK(inner == value);
    } else {
        FUZZ_CHECK(OleObject::isWrapped(value));
        FUZZ_CHECK(inner.startsWith("BM") && value.contains(inner));
    }
    return 0;
}
