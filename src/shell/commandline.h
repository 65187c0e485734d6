#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// The program's arguments, read before any application object exists, so that what needs no
// window (help, version) needs no display either. Options are "--name", "--name VALUE" or
// "--name=VALUE"; arguments in Qt's own single-dash form (-platform offscreen) are left to Qt.
class CommandLine
{
public:
    // One accepted option. Options with a valueName take a value; the import's are read by
    // the import (ImportCommand) and listed here for the help.
    struct Option
    {
        QString name;
        QString shortName;
        QString valueName;
        QString description;
        bool importOnly = false; // read by a command of its own, only beside it
        QString goesWith;        // that command, when not --import-access
    };
    static const QList<Option> &options();

    static CommandLine parse(const QStringList &arguments); // without the program's name
    static CommandLine fromArgv(int argc, char *argv[]);

    bool isSet(const QString &name) const { return m_values.contains(name); }
    QString value(const QString &name) const { return m_values.value(name); }
    QString error() const { return m_error; }

    // Prints what the arguments ask for that needs no window and returns the exit code; nothing
    // when the program should start as usual.
    std::optional<int> answerWithoutWindow() const;

    static QString version();   // the project's version, as the build gives it
    static QString homePage();  // likewise the project's home page
    static QString faultPage(); // and where faults are reported
    static QString helpText();
    static QString versionText();

private:
    void take(const QStringList &arguments);

    QHash<QString, QString> m_values;
    QString m_error;
};
