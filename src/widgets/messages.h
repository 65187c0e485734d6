#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

class AppError;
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

    static void showPlain(const QString &text);                 // no icon, app title
    static void showError(QWidget *owner, const QString &text); // error icon, app title
    // The error's sentence, with what the driver said as the informative text.
    static void showError(QWidget *owner, const QString &text, const QString &detail);
    static void showError(QWidget *owner, const AppError &error);
    static bool askOkCancel(QWidget *owner, const QString &text); // caption 提示
    static void showInfo(QWidget *owner, const QString &text);    // caption 提示
    static void showWarning(QWidget *owner, const QString &text); // caption 警告
    // The database message. detail, when given, goes below the fixed text (the file that could
    // not be read, say); a driver's text goes there in its own words, English as it is.
    static void showDatabaseError(const QString &detail = {});
    // A full disk, read-only files or a busy database are told as such; other errors keep the
    // fixed text, with the error's sentence and the driver's text below it.
    static void showDatabaseError(const AppError &error);
    // Throws the error of a statement that lacks a parameter the catalogue should give.
    [[noreturn]] static void raiseMissingParameter();
    // A passing note in the main window's status bar, for what needs no answer.
    static void showStatusNote(const QString &text);
    static constexpr int StatusNoteMs = 10000;

    static QString applicationTitle();
    static void setApplicationTitle(const QString &title);
};
