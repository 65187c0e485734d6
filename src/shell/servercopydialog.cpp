/*
 * Copies whichever of the local accounts and catalogue database files exist to a server, under a
 * window-modal progress dialog, and reports the outcome. The progress callback processes events so
 * the cancel button can be pressed. It stops the copy by throwing a private exception, which run
 * catches beside AppError. On each outcome the dialog is closed before the message is shown.
 */
#include "shell/servercopydialog.h"

#include "store/apperror.h"
#include "store/paths.h"
#include "store/servercopy.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QFileInfo>
#include <QProgressDialog>

namespace {
// Thrown from the progress report: the copy rolls back on its way out.
struct CopyCancelled
{
};

// This is the progress bar's range: done/total is scaled to 0..1000, so 3 of 12 rows shows 250.
constexpr int Steps = 1000;

// Returns the path only when it names an existing regular file, and an empty string otherwise.
QString present(const QString &file)
{
    return QFileInfo(file).isFile() ? file : QString();
}
} // namespace

bool ServerCopyDialog::run(QWidget *owner, const ServerSettings &server, const QString &password)
{
    const QString accounts = present(Paths::accountsDatabase());
    const QString catalogue = present(Paths::catalogueDatabase());
    if (accounts.isEmpty() && catalogue.isEmpty()) {
        Messages::showWarning(
            owner, QStringLiteral("本机没有数据库文件可以复制（%1）。服务器上什么也没有写。")
                       .arg(Paths::accountsDatabase()));
        return false;
    }

    QProgressDialog progress(QStringLiteral("正在连接数据库服务器…"), QStringLiteral("取消"), 0,
                             Steps, owner);
    progress.setObjectName(QStringLiteral("CopyProgress"));
    progress.setWindowTitle(QStringLiteral("复制到服务器"));
    progress.setWindowModality(Qt::WindowModal);
    // A zero minimum duration shows the dialog at once instead of after Qt's default delay.
    progress.setMinimumDuration(0);
    progress.setValue(0);
    ServerCopy copy(accounts, catalogue);
    copy.setProgress([&progress](const QString &table, qint64 done, qint64 total) {
        QApplication::processEvents();
        // The last report comes after the commit: too late to take anything back.
        if (progress.wasCanceled() && !table.isEmpty())
            throw CopyCancelled();
        if (!table.isEmpty())
            progress.setLabelText(QStringLiteral("正在复制表 %1…").arg(table));
        // A zero total leaves the bar at zero instead of dividing by it.
        progress.setValue(total > 0 ? int(done * Steps / total) : 0);
    });
    try {
        const ServerCopySummary summary = copy.run(server, password);
        progress.close();
        Messages::showInfo(
            owner, summary.text() + QStringLiteral("\n按“确定”保存设置后，程序就使用这台服务器。"));
        return true;
    } catch (const AppError &error) {
        progress.close();
        Messages::showError(owner, QStringLiteral("没有复制到服务器。%1").arg(error.text()),
                            error.detail());
    } catch (const CopyCancelled &) {
        progress.close();
        Messages::showInfo(owner, QStringLiteral("复制已取消，服务器上什么也没有留下。"));
    }
    return false;
}
