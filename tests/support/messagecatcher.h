#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>

// Answers every message box while it lives and remembers what each one showed.
class MessageCatcher
{
public:
    struct Box
    {
        QMessageBox::Icon icon;
        QString caption;
        QString text;
        QString informativeText;
        QString ownerName; // objectName of the owner window, empty without owner
    };

    explicit MessageCatcher(QMessageBox::StandardButton answer = QMessageBox::Ok);
    ~MessageCatcher();

    void setAnswer(QMessageBox::StandardButton answer) { m_answer = answer; }
    const QList<Box> &boxes() const { return m_boxes; }
    QStringList texts() const;
    void clear() { m_boxes.clear(); }

private:
    QList<Box> m_boxes;
    QMessageBox::StandardButton m_answer;
};
