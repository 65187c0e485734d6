/*
 * Remembers window geometry in an INI file named by setStore(); until a file is named, restore and
 * save do nothing. keep() restores once, then attaches a GeometryKeeper, an event filter owned by
 * the window, that saves under the same key when the window is hidden or closed. Each key is a
 * settings group holding the normal geometry and a maximized flag.
 */
#include "widgets/windowgeometry.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace {
QString g_store;

class GeometryKeeper : public QObject
{
public:
    GeometryKeeper(QWidget *window, const QString &key) : QObject(window), m_key(key)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // When a window is both hidden and closed, the second save finds the same values and
        // writes nothing.
        if (event->type() == QEvent::Hide || event->type() == QEvent::Close)
            WindowGeometry::save(static_cast<QWidget *>(watched), m_key);
        return false;
    }

private:
    QString m_key;
};
} // namespace

void WindowGeometry::setStore(const QString &file)
{
    g_store = file;
}

QString WindowGeometry::store()
{
    return g_store;
}

bool WindowGeometry::restore(QWidget *window, const QString &key)
{
    if (g_store.isEmpty())
        return false;
    QSettings settings(g_store, QSettings::IniFormat);
    settings.beginGroup(key);
    const QRect geometry = settings.value(QStringLiteral("geometry")).toRect();
    // A missing entry reads as a null rect, which is invalid. The whole rect must lie inside a
    // single screen, so a window that spanned two monitors is not restored.
    if (!geometry.isValid() || !fitsAScreen(geometry))
        return false;
    window->setGeometry(geometry);
    if (settings.value(QStringLiteral("maximized")).toBool())
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    return true;
}

void WindowGeometry::save(const QWidget *window, const QString &key)
{
    if (g_store.isEmpty() || window->isMinimized())
        return;
    QSettings settings(g_store, QSettings::IniFormat);
    settings.beginGroup(key);
    // Stores the normal geometry, not the maximized one, so a window restored as maximized still
    // returns to its own size when it is un-maximized.
    const QVariant geometry = window->normalGeometry();
    const QVariant maximized = window->isMaximized();
    // A store that already says so is left alone: writing it costs a wait for the disk.
    if (settings.value(QStringLiteral("geometry")) == geometry &&
        settings.value(QStringLiteral("maximized")).toBool() == maximized.toBool())
        return;
    settings.setValue(QStringLiteral("geometry"), geometry);
    settings.setValue(QStringLiteral("maximized"), maximized);
}

bool WindowGeometry::keep(QWidget *window, const QString &key)
{
    const bool restored = restore(window, key);
    // The keeper is parented to the window, so it is deleted along with it.
    new GeometryKeeper(window, key);
    return restored;
}

bool WindowGeometry::fitsAScreen(const QRect &geometry)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(), [&](const QScreen *screen) {
        // Only one screen that holds the whole rect counts.
        return screen->geometry().contains(geometry);
    });
}
