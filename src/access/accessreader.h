#pragma once

#include "access/accesstable.h"
#include "store/apperror.h"

#include <QString>
#include <functional>

// Reads an Access file in velmora-access-reader, a child process, and hands its frames to a
// handler. A crash, a hang or garbage from the child means the file is damaged: AppError
// naming the file, and the program goes on.
class AccessReader
{
public:
    using Handler = std::function<void(const WireMessage &)>;
    // Asked now and then while reading; false cancels (ImportCancelled is thrown).
    using KeepGoing = std::function<bool()>;

    explicit AccessReader(const QString &file);

    void setKeepGoing(KeepGoing keepGoing) { m_keepGoing = std::move(keepGoing); }
    // How long the child may stay silent before it counts as hung.
    void setSilenceLimitMs(int ms) { m_silenceLimitMs = ms; }
    void read(const Handler &handler);

    // velmora-access-reader beside the executable, or VELMORA_ACCESS_READER.
    static QString readerProgram();

private:
    AppError damaged(const QString &why, const QString &table, const QByteArray &libraryText) const;

    QString m_file;
    KeepGoing m_keepGoing;
    int m_silenceLimitMs = 60000;
};

// Thrown when the user cancels; nothing has been changed by then.
struct ImportCancelled
{
};
