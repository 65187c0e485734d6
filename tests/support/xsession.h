#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

// A virtual X server with a window manager (Xvfb and openbox), for tests that need real windows
// and real input, which the offscreen platform does not give.
class XSession
{
public:
    XSession() = default;
    ~XSession();

    // Empty when the session runs; else why not (a tool is missing, say), for QSKIP.
    QString start(const QString &screen = QStringLiteral("1024x768x24"));

    // The system's environment with this display and Qt's X platform.
    QProcessEnvironment environment() const;
    // Runs an X tool (xdotool, xprop …) against this display and returns its trimmed output.
    QString run(const QString &tool, const QStringList &arguments, int timeoutMs = 10000) const;

private:
    QProcess m_server;
    QProcess m_windowManager;
    QString m_display;
};
