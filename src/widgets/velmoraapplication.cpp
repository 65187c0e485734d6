/*
 * Turns what an event handler throws into an error box, so the program does not end. notify()
 * catches it, errorBoxText() settles the closing mark, and showUncaught() shows the box over the
 * active window.
 */
#include "widgets/velmoraapplication.h"

#include "store/apperror.h"
#include "widgets/messages.h"

VelmoraApplication::VelmoraApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool VelmoraApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const AppError &error) {
        showUncaught(error.text(), error.detail());
    } catch (const std::exception &error) {
        showUncaught(QString::fromLocal8Bit(error.what()));
    }
    return false;
}

// Example: "Disk full" ends in 'l', which sorts after '.', so it becomes "Disk full."; a text
// ending in '！', ')' or '.' stays as it is.
QString VelmoraApplication::errorBoxText(const QString &text)
{
    // A sentence that ends in its own full stop or mark keeps it: no "！." nor "。.".
    if (!text.isEmpty() && text.back() > QLatin1Char('.') &&
        !QStringLiteral("。！？!?…").contains(text.back()))
        return text + QLatin1Char('.');
    return text;
}

void VelmoraApplication::showUncaught(const QString &text, const QString &detail)
{
    Messages::showError(QApplication::activeWindow(), errorBoxText(text), detail);
}
