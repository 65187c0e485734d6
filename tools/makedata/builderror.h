#pragma once

#include <QString>
#include <stdexcept>

// Any fault that must stop the build; main() prints it and exits non-zero.
class BuildError : public std::runtime_error
{
public:
    explicit BuildError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};
