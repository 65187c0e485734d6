#pragma once

#include <QString>
#include <stdexcept>

// The one error type the program throws. What a handler lets escape reaches the
// application's notify() and is shown to the user with its text.
//
// text() is the sentence the user reads, in their language; detail() keeps what the driver or
// the system said, for the box's informative text.
class AppError : public std::runtime_error
{
public:
    // What went wrong, as far as the windows care: the machine's faults change what they offer.
    enum class Kind
    {
        Other,
        DiskFull,
        ReadOnly,
        Busy,
        MissingFile,
        Damaged,
        MissingObject,
        Refused,
        Unreachable,      // the database server did not answer
        LoginRefused,     // the server refused the user or the password
        Conflict,         // given up for another clerk's work that got in its way; may be retried
        ChangedElsewhere, // the row changed since it was read: nothing was written
        DeletedElsewhere, // the row is gone since it was read
        ConnectionLost,   // the connection to the server broke; it is opened again next time
        NoPrivilege,      // the server's role may not do this
        Cancelled         // the user gave up waiting (取消)
    };

    explicit AppError(const QString &text, const QString &detail = {}, Kind kind = Kind::Other)
        : std::runtime_error(text.toStdString()), m_text(text), m_detail(detail), m_kind(kind)
    {
    }

    const QString &text() const { return m_text; }
    const QString &detail() const { return m_detail; }
    Kind kind() const { return m_kind; }
    // A full disk, read-only files, a database another program holds: nothing is wrong with
    // the data, and the user can do something about it.
    bool isMachineFault() const
    {
        return m_kind == Kind::DiskFull || m_kind == Kind::ReadOnly || m_kind == Kind::Busy ||
               m_kind == Kind::Conflict || m_kind == Kind::ConnectionLost ||
               m_kind == Kind::NoPrivilege || m_kind == Kind::Cancelled;
    }

private:
    QString m_text;
    QString m_detail;
    Kind m_kind;
};
