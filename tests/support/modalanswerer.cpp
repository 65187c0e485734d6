/*
 * Watches for modal dialogs every 5 ms and answers them for a test. poll() notes each visible
 * modal and then acts on it with a matching always() step or the next then() step, or else rejects
 * it as unexpected. act() defers the action to the event loop and keeps m_busy set until the
 * action runs.
 */
#include "modalanswerer.h"

#include "store/calldispatcher.h"

#include <QApplication>

ModalAnswerer::ModalAnswerer()
{
    connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
    m_timer.start(5);
}

void ModalAnswerer::then(const QString &window, Action action)
{
    m_steps.append({window, std::move(action)});
}

void ModalAnswerer::always(const QString &window, Action action)
{
    m_always.append({window, std::move(action)});
}

QStringList ModalAnswerer::titles() const
{
    QStringList result;
    for (const Seen &seen : m_windows)
        result << seen.title;
    return result;
}

void ModalAnswerer::poll()
{
    auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    // Nobody can act while the program waits for its database: it holds input back.
    if (m_busy || CallDispatcher::instance().isWaiting() || !modal || !modal->isVisible())
        return;
    // A dialog that its action leaves open is noted, and answered again, at the next poll after
    // m_busy clears.
    m_windows.append({QString::fromLatin1(modal->metaObject()->className()), modal->objectName(),
                      modal->windowTitle(), modal->parent() != nullptr,
                      m_note ? m_note() : QString(), modal});
    const QString name = modal->objectName() + QLatin1Char('|') + modal->windowTitle();
    for (const Step &step : std::as_const(m_always)) {
        if (step.window == modal->objectName()) {
            acted << name;
            act(modal, step.action);
            return;
        }
    }
    // Only the first pending then() step can match, and it is compared by object name alone, so
    // steps must come in the order the dialogs open.
    if (m_steps.isEmpty() || m_steps.first().window != modal->objectName()) {
        unexpected << name;
        modal->reject();
        return;
    }
    acted << name;
    act(modal, m_steps.takeFirst().action);
}

void ModalAnswerer::act(QDialog *window, Action action)
{
    m_busy = true;
    QTimer::singleShot(0, this, [this, action = std::move(action), target = QPointer(window)] {
        // While the program waits for its database, the action is retried every 5 ms, and m_busy
        // stays set so that poll keeps out.
        if (CallDispatcher::instance().isWaiting()) {
            QTimer::singleShot(5, this, [this, action, target] { act(target, action); });
            return;
        }
        m_busy = false;
        if (target)
            action(target);
    });
}
