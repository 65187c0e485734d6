#include "widgets/fonts.h"

#include <QFontDatabase>
#include <QHash>
#include <QStringList>

namespace {
QStringList substitutesFor(const QString &family)
{
    // Chinese Windows draws the Chinese in Tahoma captions with SimSun, which it links to
    // Tahoma. Both names take the same face, so the main window loads one CJK font file.
    if (family == u"宋体" || family == u"Tahoma")
        return {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")};
    return {};
}

// The installed face a Windows name stands for, or the name itself where none of its substitutes
// is installed. Asked for by a name the system lacks, Qt asks fontconfig for fallbacks of that
// name and of its substitute once per face and script, a millisecond each.
QString installedFamily(const QString &family)
{
    static QHash<QString, QString> resolved;
    auto found = resolved.constFind(family);
    if (found != resolved.constEnd())
        return *found;
    QString result = family;
    const QStringList installed = QFontDatabase::families();
    for (const QString &substitute : substitutesFor(family)) {
        if (installed.contains(substitute, Qt::CaseInsensitive)) {
            result = substitute;
            break;
        }
    }
    resolved.insert(family, result);
    return result;
}

// Whether the face has a regular style to thicken for bold.
bool hasRegularStyle(const QString &family)
{
    static QHash<QString, bool> known;
    auto found = known.constFind(family);
    if (found == known.constEnd())
        found = known.insert(family, QFontDatabase::styles(family).contains(u"Regular"));
    return *found;
}
} // namespace

void Fonts::install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    for (const QString &family : {QStringLiteral("宋体"), QStringLiteral("Tahoma")})
        QFont::insertSubstitutions(family, substitutesFor(family));
}

QFont Fonts::windowFont()
{
    return font(QStringLiteral("宋体"), 12);
}

QFont Fonts::font(const QString &family, int pixelSize, bool bold)
{
    install();
    const QString installed = installedFamily(family);
    QFont result(installed);
    result.setPixelSize(pixelSize);
    result.setBold(bold);
    // SimSun has no bold face: Windows thickens the regular one. Doing the same spares loading
    // the CJK font's bold file, a large one, before the main window shows.
    if (bold && hasRegularStyle(installed))
        result.setStyleName(QStringLiteral("Regular"));
    return result;
}
