#include "shell/fonts.h"

#include <QStringList>

void Fonts::install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QFont::insertSubstitutions(QStringLiteral("宋体"), {QStringLiteral("Noto Serif CJK SC"),
                                                        QStringLiteral("Noto Sans CJK SC")});
    // Bank names in Tahoma captions are Chinese, and Windows links in a CJK font for them. The
    // CJK sans face draws their Latin letters too: a Latin face first would be one more font
    // file loaded before the main window shows.
    QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("Noto Sans CJK SC"));
}

QFont Fonts::windowFont()
{
    return font(QStringLiteral("宋体"), 12);
}

QFont Fonts::font(const QString &family, int pixelSize, bool bold)
{
    install();
    QFont result(family);
    result.setPixelSize(pixelSize);
    result.setBold(bold);
    return result;
}
