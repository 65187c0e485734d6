/*
 * While it lives, it installs a Messages hook that records each box's icon, caption, texts and
 * owner window name and returns m_answer in place of the user's click. The destructor clears the
 * hook.
 */
#include "messagecatcher.h"

#include "widgets/messages.h"

MessageCatcher::MessageCatcher(QMessageBox::StandardButton answer) : m_answer(answer)
{
    Messages::setHook([this](QMessageBox &box) {
        QWidget *owner = box.parentWidget();
        m_boxes.append({box.icon(), box.windowTitle(), box.text(), box.informativeText(),
                        owner ? owner->window()->objectName() : QString()});
        return m_answer;
    });
}

MessageCatcher::~MessageCatcher()
{
    Messages::setHook({});
}

QStringList MessageCatcher::texts() const
{
    QStringList result;
    for (const Box &box : m_boxes)
        result << box.text;
    return result;
}
