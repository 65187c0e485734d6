/*
 * Searches the window's descendants for a tool button with that object name; returns null when
 * none matches.
 */
#include "testwidgets.h"

#include <QToolButton>

QToolButton *TestWidgets::button(const QWidget *window, const char *name)
{
    return window->findChild<QToolButton *>(QLatin1String(name));
}
