/*
 * Detects databases still in Access format by their file header and, with the user's consent,
 * converts them through an import dialog. needed() only checks. offer() gathers the format
 * problems, asks once, and then runs an AccessImport that replaces the databases and backs up the
 * originals in a fresh folder.
 */
#include "shell/accessoffer.h"

#include "access/accessimport.h"
#include "shell/importdialog.h"
#include "store/connection.h"
#include "store/paths.h"
#include "widgets/messages.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {
bool isAccessFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Bytes 4 to 18 of the header are compared. A file shorter than that, or one that cannot be
    // opened, does not count as Access.
    const QByteArray jet = file.read(19).mid(4);
    return jet == "Standard Jet DB" || jet == "Standard ACE DB";
}

QString originalsFolder()
{
    const QString dir = Paths::resolve(QStringLiteral("DATA\\access-original"));
    // If the folder already exists, a timestamp is added to the name, so an earlier conversion's
    // originals are not overwritten.
    if (!QFileInfo::exists(dir))
        return dir;
    return dir + QLatin1Char('-') +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}
} // namespace

bool AccessOffer::needed()
{
    return isAccessFile(Paths::accountsDatabase()) || isAccessFile(Paths::catalogueDatabase());
}

bool AccessOffer::offer(QWidget *owner)
{
    AccessImport::Sources sources;
    QStringList problems;
    for (const QString &path : {Paths::accountsDatabase(), Paths::catalogueDatabase()}) {
        if (!isAccessFile(path))
            continue;
        (path == Paths::accountsDatabase() ? sources.accounts : sources.catalogue) = path;
        problems << Connection::formatProblem(path);
    }
    // Nothing needs converting, so start-up goes on.
    if (problems.isEmpty())
        return true;
    // Declining leaves the refusal as it always was: the same warning, nothing changed.
    const QString originals = originalsFolder();
    QMessageBox box(QMessageBox::Warning, QStringLiteral("警告"),
                    problems.join(QLatin1Char('\n')) +
                        QStringLiteral("\n\n现在把它转换为本程序的格式吗？原文件会保存在 %1 中。")
                            .arg(QDir::toNativeSeparators(originals)),
                    QMessageBox::Yes | QMessageBox::No, owner);
    // Declining returns false.
    if (Messages::run(box) != QMessageBox::Yes)
        return false;
    AccessImport import(Paths::dataDir());
    import.setSources(sources);
    import.setReplace(true);
    import.setLockHeld(true);
    import.setBackupDir(originals);
    // The result is whatever the import dialog reports for the conversion.
    return ImportDialog::run(owner, import);
}
