#include "shell/fonts.h"

#include <QFontDatabase>
#include <QHash>
#include <QStringList>

namespace {
QStringList substitutesFor(const QString &family)
{
    if (family == u"宋体")
        return {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")};
    // Bank names in Tahoma captions are Chinese, and Windows links in a CJK font for them. The
    // CJK sans face draws their Latin letters too: a Latin face first would be one more font
    // file loaded before the main window shows.
    if (family == u"Tahoma")
        return {QStringLiteral("Noto Sans CJK SC")};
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
    QFont result(installedFamily(family));
    result.setPixelSize(pixelSize);
    result.setBold(bold);
    return result;
}
