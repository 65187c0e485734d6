#pragma once

#include <QFont>

// The Windows font names the windows ask for, mapped onto fonts this system has.
class Fonts
{
public:
    // Registers the substitutes once: "宋体" and "Tahoma" with a Song-style CJK font.
    static void install();

    static QFont windowFont(); // "宋体", 12 pixels
    static QFont font(const QString &family, int pixelSize, bool bold = false);
};
