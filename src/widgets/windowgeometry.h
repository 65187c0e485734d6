#pragma once

#include <QRect>
#include <QString>

class QWidget;

// Window sizes and positions remembered per user. Nothing is kept until the program names the
// file (at start), so that windows made elsewhere, in tests say, show as designed.
class WindowGeometry
{
public:
    static void setStore(const QString &file);
    static QString store();

    // Gives the window its remembered geometry; false when there is none or it fits no screen
    // any more (a monitor was taken away, say), and the window keeps its own.
    static bool restore(QWidget *window, const QString &key);
    static void save(const QWidget *window, const QString &key);
    // Restores now (true when it did) and saves whenever the window is hidden or closed.
    static bool keep(QWidget *window, const QString &key);

    static bool fitsAScreen(const QRect &geometry);
};
