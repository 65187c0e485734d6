#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The program run as an administrator runs it from a shell: no display, no platform plugin
// chosen. The executable is the one ctest names in VELMORA_TEST_BIN.
struct CommandRun
{
    int exitCode = -1; // -1: it did not end by itself within a minute
    QString out;
    QString err;

    static CommandRun of(const QStringList &arguments)
    {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        program.setProcessEnvironment(environment);
        program.start(qEnvironmentVariable("VELMORA_TEST_BIN"), arguments);
        if (!program.waitForFinished(60000))
            return {};
        return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
                QString::fromLocal8Bit(program.readAllStandardOutput()),
                QString::fromLocal8Bit(program.readAllStandardError())};
    }
};
