#pragma once

#include "store/apperror.h"

#include <QApplication>
#include <exception>

// The application object. What an event handler lets escape is caught here and shown in an
// error box; the event loop goes on.
class VelmoraApplication : public QApplication
{
    Q_OBJECT

public:
    VelmoraApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // The text as the error box shows it: a '.' follows a text whose last character sorts
    // after '.', as every message of the program (ending in '！') does.
    static QString errorBoxText(const QString &text);
    static void showUncaught(const QString &text, const QString &detail = {});

    // Runs an event handler and shows what it throws, so that errors are not unwound through
    // Qt's own frames (notify() stays the last resort).
    template <typename Handler> static void guard(Handler handler)
    {
        try {
            handler();
        } catch (const AppError &error) {
            showUncaught(error.text(), error.detail());
        } catch (const std::exception &error) {
            showUncaught(QString::fromLocal8Bit(error.what()));
        }
    }

    // The one way a window connects a signal to its handler:
    //     connect(button, &QToolButton::clicked, this, guarded(this, &Form::OKButtonClick));
    // The handler runs through guard(); the signal's arguments are passed on.
    template <typename Receiver, typename... Args>
    static auto guarded(Receiver *receiver, void (Receiver::*handler)(Args...))
    {
        return [receiver, handler](Args... args) { guard([&] { (receiver->*handler)(args...); }); };
    }
};
