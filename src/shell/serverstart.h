#pragma once

#include <QString>
#include <functional>

class AppError;
class QWidget;
struct ServerSettings;

// At start, with velmora.ini choosing a server: reach it before anything is read from it. A
// server that wants a password the client's password file does not hold gets one typed, kept in
// memory; one that cannot be reached offers another try, 设置数据库, the local files or the end.
class ServerStart
{
public:
    enum class Outcome
    {
        LocalFiles, // velmora.ini chooses the local files (now, or as the user asked)
        Server,     // both connections are open on the server
        Quit
    };

    // reconnect configures both connections anew from velmora.ini.
    ServerStart(QWidget *owner, std::function<void()> reconnect);

    Outcome run();

private:
    enum class Choice
    {
        Retry,
        Settings,
        LocalFiles,
        Quit
    };

    bool askPassword(const ServerSettings &server, bool again);
    Choice askWhatNow(const AppError &problem);
    bool switchToLocalFiles();

    QWidget *m_owner;
    std::function<void()> m_reconnect;
};
