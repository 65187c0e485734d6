/*
 * Connects to the database server at program start, looping until both connections open, the
 * settings name local files, or the user quits. A refused login first asks for a password, which
 * ServerPassword keeps. Any other failure, or a declined password, offers a retry, the settings
 * dialog, a switch to local files, or quitting. After each choice that does not end the loop, the
 * reconnect callback given to the constructor runs before the next attempt.
 */
#include "shell/serverstart.h"

#include "shell/databasedialog.h"
#include "store/apperror.h"
#include "store/connection.h"
#include "store/databasesettings.h"
#include "store/paths.h"
#include "store/serverpassword.h"
#include "widgets/messages.h"
#include "widgets/waitcursor.h"

#include <QAbstractButton>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <optional>

ServerStart::ServerStart(QWidget *owner, std::function<void()> reconnect)
    : m_owner(owner), m_reconnect(std::move(reconnect))
{
}

ServerStart::Outcome ServerStart::run()
{
    // Records whether a password was already entered, so the next prompt says the last one was
    // wrong.
    bool passwordAsked = false;
    for (;;) {
        std::optional<AppError> problem;
        ServerSettings server;
        try {
            const DatabaseSettings settings = DatabaseSettings::read();
            if (settings.engine == DatabaseSettings::Engine::SQLite)
                return Outcome::LocalFiles;
            // Kept before opening so the password prompt can name the user and server when opening
            // fails after the settings were read.
            server = settings.server;
            WaitCursor wait;
            Connection::open(Connection::catalogueName());
            Connection::open(Connection::accountsName());
            return Outcome::Server;
        } catch (const AppError &error) {
            problem = error;
        }
        // A cancelled or empty password prompt falls through to the choice box.
        if (problem->kind() == AppError::Kind::LoginRefused && askPassword(server, passwordAsked)) {
            passwordAsked = true;
            continue;
        }
        switch (askWhatNow(*problem)) {
        case Choice::Retry:
            break;
        case Choice::Settings:
            DatabaseDialog(m_owner).exec();
            break;
        case Choice::LocalFiles:
            if (switchToLocalFiles()) {
                m_reconnect();
                return Outcome::LocalFiles;
            }
            break;
        case Choice::Quit:
            return Outcome::Quit;
        }
        // Runs after Retry, after Settings, and after a failed switch to local files, before the
        // next attempt.
        m_reconnect();
    }
}

bool ServerStart::askPassword(const ServerSettings &server, bool again)
{
    QInputDialog dialog(m_owner);
    dialog.setObjectName(QStringLiteral("ServerPasswordDialog"));
    dialog.setWindowTitle(QStringLiteral("数据库服务器的密码"));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextEchoMode(QLineEdit::Password);
    const QString who =
        QStringLiteral("用户 %1 在数据库服务器 %2").arg(server.user, server.where());
    dialog.setLabelText(again ? QStringLiteral("密码不对。请重新输入%1上的密码：").arg(who)
                              : QStringLiteral("请输入%1上的密码（只留在内存里）：").arg(who));
    dialog.setOkButtonText(QStringLiteral("确定"));
    dialog.setCancelButtonText(QStringLiteral("取消"));
    // Cancel and an empty entry both count as no password, so nothing is stored.
    if (dialog.exec() != QDialog::Accepted || dialog.textValue().isEmpty())
        return false;
    ServerPassword::set(dialog.textValue());
    return true;
}

ServerStart::Choice ServerStart::askWhatNow(const AppError &problem)
{
    QMessageBox box(
        QMessageBox::Critical, Messages::applicationTitle(),
        problem.text() + QStringLiteral("\n\n可以再试一次，打开“设置数据库”，"
                                        "改用本机的数据库文件，或者退出程序。"),
        QMessageBox::Retry | QMessageBox::Open | QMessageBox::Apply | QMessageBox::Close, m_owner);
    box.setObjectName(QStringLiteral("ServerStartBox"));
    box.setInformativeText(problem.detail());
    box.button(QMessageBox::Retry)->setText(QStringLiteral("重试"));
    box.button(QMessageBox::Open)->setText(QStringLiteral("设置数据库…"));
    box.button(QMessageBox::Apply)->setText(QStringLiteral("改用本机文件"));
    box.button(QMessageBox::Close)->setText(QStringLiteral("退出"));
    box.setDefaultButton(QMessageBox::Retry);
    box.setEscapeButton(QMessageBox::Close);
    // Any other result, including Escape mapped to Close, means quit.
    switch (Messages::run(box)) {
    case QMessageBox::Retry:
        return Choice::Retry;
    case QMessageBox::Open:
        return Choice::Settings;
    case QMessageBox::Apply:
        return Choice::LocalFiles;
    default:
        return Choice::Quit;
    }
}

bool ServerStart::switchToLocalFiles()
{
    // The server's keys stay for a later switch back; one that cannot be read is written anew.
    DatabaseSettings settings;
    // A failed read leaves default settings, so only the engine is set before writing.
    try {
        settings = DatabaseSettings::read();
    } catch (const AppError &) {
    }
    settings.engine = DatabaseSettings::Engine::SQLite;
    try {
        settings.write(Paths::settingsFile());
        return true;
    } catch (const AppError &error) {
        // The write error is shown, and false sends the loop back to the choice box.
        Messages::showError(m_owner, error);
        return false;
    }
}
