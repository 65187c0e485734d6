// Writes the program's icon as PNG files for the icon theme: <out>/<size>.png for each size.
#include "shell/artwork.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 2) {
        std::fputs("usage: velmora_icons OUTDIR\n", stderr);
        return 2;
    }
    const QString out = arguments.at(1);
    QDir().mkpath(out);
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        if (!Artwork::windowIcon(size).save(QStringLiteral("%1/%2.png").arg(out).arg(size))) {
            std::fprintf(stderr, "velmora_icons: cannot write %d.png\n", size);
            return 1;
        }
    }
    return 0;
}
