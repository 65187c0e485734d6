#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

// Message boxes of the program. Every box is a modal QMessageBox; a test may install a hook
// that answers the box instead of running it.
class Messages
{
public:
    using Hook = std::function<QMessageBox::StandardButton(QMessageBox &box)>;
    static void setHook(Hook hook);

    // Runs the box (or the hook) and returns the button pressed.
    static QMessageBox::StandardButton run(QMessageBox &box);

    static void showPlain(const QString &text);                   // no icon, app title
    static void showError(QWidget *owner, const QString &text);   // error icon, app title
    static bool askOkCancel(QWidget *owner, const QString &text); // caption 提示

    static QString applicationTitle();
    static void setApplicationTitle(const QString &title);
};

void ShowInfo(QWidget *owner, const QString &text);
void ShowWarning(QWidget *owner, const QString &text);
// detail, when given, goes below the fixed text (the file that could not be read, say); a
// driver's text goes there in its own words, English as it is, never translated.
void ShowDatabaseError(const QString &detail = {});
[[noreturn]] void RaiseMissingParameter();
