/*
 * Starts and stops a private X display for window tests: Xvfb first, then openbox on it, each as a
 * child QProcess owned by the session. environment() and run() put the display that start()
 * learned into their children's environment, so start() must succeed first. The destructor ends
 * both processes.
 */
#include "xsession.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QThread>

XSession::~XSession()
{
    // The window manager goes first, so its display does not vanish under it. Each process is
    // terminated, then killed if it has not ended after three seconds.
    for (QProcess *process : {&m_windowManager, &m_server}) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        if (!process->waitForFinished(3000))
            process->kill();
        process->waitForFinished(3000);
    }
}

QString XSession::start(const QString &screen)
{
    // All tools are checked up front, so a missing one gives a reason to skip rather than a
    // failure later.
    for (const char *tool : {"Xvfb", "openbox", "xdotool", "xprop"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            return QStringLiteral("%1 is not installed").arg(QLatin1String(tool));
    }
    // The server picks a free display and tells us its number.
    m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                            QStringLiteral("-screen"), QStringLiteral("0"), screen,
                                            QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QElapsedTimer clock;
    clock.start();
    while (!m_server.canReadLine() && clock.elapsed() < 10000)
        m_server.waitForReadyRead(200);
    // The wait above lasts at most ten seconds. An empty line means Xvfb reported no display
    // number.
    const QByteArray number = m_server.readLine().trimmed();
    if (number.isEmpty())
        return QStringLiteral("Xvfb did not start");
    m_display = QLatin1Char(':') + QString::fromLatin1(number);

    // openbox receives the new display through its environment, so it starts there and not on the
    // user's display.
    m_windowManager.setProcessEnvironment(environment());
    m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    // The clock keeps running from the server's start, so both together have 15 seconds. xprop
    // reports a window id once a window manager has set _NET_SUPPORTING_WM_CHECK on the root
    // window.
    while (clock.elapsed() < 15000) {
        if (run(QStringLiteral("xprop"),
                {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                .contains(QLatin1String("window id")))
            return {};
        QThread::msleep(100);
    }
    return QStringLiteral("openbox did not start");
}

QProcessEnvironment XSession::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Removing WAYLAND_DISPLAY keeps children from picking a Wayland session over this X display.
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return environment;
}

QString XSession::run(const QString &tool, const QStringList &arguments, int timeoutMs) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(tool, arguments);
    // On timeout the tool is killed and the result is empty, the same as a tool that printed
    // nothing.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}
