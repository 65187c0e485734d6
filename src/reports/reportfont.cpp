/*
 * Picks the font family reports print in, and does so once per process. It takes the named family
 * if the font database already lists it, else the family registered from a fixed font file, else
 * none. font builds a QFont at the asked size and weight and names that family only when one was
 * found.
 */
#include "reports/reportfont.h"

#include <QFontDatabase>
#include <QStringList>

namespace {
const QString PrintFamily = QStringLiteral("Droid Sans Fallback");
const char *const PrintFontFile = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
} // namespace

QString ReportFont::family()
{
    // A function-local static runs the lambda once, and C++ makes that first run thread-safe. A
    // failed lookup is kept too, so later calls do not retry it.
    static const QString chosen = [] {
        if (QFontDatabase::families().contains(PrintFamily))
            return PrintFamily;
        // Without the system's font configuration the face is only known by its file.
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(PrintFontFile));
        const QStringList loaded = QFontDatabase::applicationFontFamilies(id);
        // If the file cannot be loaded, addApplicationFont returns -1, the family list comes back
        // empty, and the empty name is kept.
        return loaded.isEmpty() ? QString() : loaded.first();
    }();
    return chosen;
}

QFont ReportFont::font(qreal pointSize, bool bold)
{
    QFont font;
    const QString name = family();
    // An empty family leaves the application's default family in place.
    if (!name.isEmpty())
        font.setFamilies({name});
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}
