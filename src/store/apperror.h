#pragma once

#include <QString>
#include <stdexcept>

// The one error type the program throws. What a handler lets escape reaches the
// application's notify() and is shown to the user with its text.
class AppError : public std::runtime_error
{
public:
    explicit AppError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}

    const QString &text() const { return m_text; }

private:
    QString m_text;
};
