// Catalogue pictures from any bytes: either AppError or a picture of exactly the cell's size.
// The loader is used twice in a row, as one category load reuses it.

#include "fuzzcommon.h"
#include "shell/cataloguepicture.h"

#include <QGuiApplication>

namespace {
QGuiApplication *g_app = nullptr;

void loadOnce(CataloguePicture &loader, const QByteArray &bytes)
{
    try {
        const QPixmap picture = loader.load(bytes);
        FUZZ_CHECK(picture.size() == CataloguePicture::cellSize());
    } catch (const AppError &) {
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_picture";
    static char *argv[] = {name, nullptr};
    g_app = new QGuiApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    CataloguePicture loader;
    loadOnce(loader, bytes);
    loadOnce(loader, bytes);
    return 0;
}
