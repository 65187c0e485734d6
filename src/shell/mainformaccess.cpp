/*
 * Looks through the top-level windows for one named MainForm and sets the caption of its
 * LastUseButton; only the first such window is tried, and with no window or no button nothing
 * changes.
 */
#include "shell/mainformaccess.h"

#include <QApplication>
#include <QToolButton>
#include <QWidget>

void MainFormAccess::setLastUseCaption(const QString &caption)
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->objectName() != QLatin1String("MainForm"))
            continue;
        if (auto *button = window->findChild<QToolButton *>(QStringLiteral("LastUseButton")))
            button->setText(caption);
        return;
    }
}
