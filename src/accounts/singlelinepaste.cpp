/*
 * Watches a line edit's key presses and refuses a paste when the clipboard text holds a tab,
 * carriage return or line feed, showing an error over the editor's window instead; every other
 * event passes on unchanged.
 */
#include "accounts/singlelinepaste.h"

#include "widgets/messages.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

void SingleLinePaste::guard(QLineEdit *editor)
{
    // The filter is the editor's child, so it is deleted along with it.
    editor->installEventFilter(new SingleLinePaste(editor));
}

bool SingleLinePaste::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress ||
        !static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste))
        return QObject::eventFilter(watched, event);
    static const QRegularExpression breaks(QStringLiteral("[\t\r\n]"));
    if (!QApplication::clipboard()->text().contains(breaks))
        return QObject::eventFilter(watched, event);
    Messages::showError(qobject_cast<QWidget *>(watched)->window(),
                        QStringLiteral("粘贴的内容含有制表符或换行，放不进一个格子，没有粘贴。\n"
                                       "要粘贴整块，请关闭编辑框，在列表上按 Ctrl+V。"));
    // Returning true swallows the key press, so the editor never pastes.
    return true;
}
