#pragma once

#include <QDialog>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>

// Answers the modal windows that open while it lives, polling for them, and notes each one.
// A window may have a step: then() for the next window of that object name, in order, or
// always() for every window of that name. A step's action runs from the event loop rather than
// from the poll, so it may itself open the next modal window. A window without a step is
// rejected at once and noted as unexpected.
class ModalAnswerer : public QObject
{
public:
    using Action = std::function<void(QDialog *)>;
    struct Seen
    {
        QString className;
        QString objectName;
        QString title;
        bool hasParent = false;
        QString note; // what noteWith() said when the window came up
        QPointer<QDialog> dialog;
    };

    ModalAnswerer();

    void then(const QString &window, Action action);
    void always(const QString &window, Action action);
    void noteWith(std::function<QString()> note) { m_note = std::move(note); }
    bool finished() const { return m_steps.isEmpty() && !m_busy; }

    const QList<Seen> &windows() const { return m_windows; } // every window, in order
    QStringList titles() const;
    QStringList acted;      // objectName|title of each window a step acted on
    QStringList unexpected; // the same for windows rejected unasked

private:
    struct Step
    {
        QString window;
        Action action;
    };

    void poll();
    void act(QDialog *window, Action action);

    QTimer m_timer;
    QList<Step> m_steps;
    QList<Step> m_always;
    QList<Seen> m_windows;
    std::function<QString()> m_note;
    bool m_busy = false;
};
