/*
 * Runs the backup commands without a window. isRequested looks at the raw argv before any
 * application object exists, so the caller can choose this path. run creates a QCoreApplication,
 * parses the arguments and checks that the folder has a DATA subfolder, then lists or restores.
 * Every failure arrives as an AppError, which run catches and prints to standard error, and it
 * returns 1. A restore takes the import lock and settles an interrupted import, then checks the
 * snapshot. It saves a before-restore snapshot when the files can be read, and then swaps the
 * chosen snapshot in.
 */
#include "shell/backupcommand.h"

#include "store/apperror.h"
#include "store/databasesettings.h"
#include "store/datalock.h"
#include "store/interruptedimport.h"
#include "store/onlinesnapshot.h"
#include "store/paths.h"
#include "store/snapshotfolder.h"
#include "store/snapshotrestore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {
const char ListOption[] = "--list-backups";
const char RestoreOption[] = "--restore-backup";

// Encodes in the local 8-bit encoding and flushes after each line, so each message appears at once
// even when the stream is piped.
void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

QString usage()
{
    return QStringLiteral("用法：velmora --list-backups [--data 程序文件夹]\n"
                          "      velmora --restore-backup 备份名称 [--data 程序文件夹]");
}

// list and restore must not both be given, and one of them must be, as parse enforces; an empty
// data means the default folder.
struct Arguments
{
    bool list = false;
    QString restore;
    QString data;
};

// "--name VALUE" or "--name=VALUE"; a following option is no value.
bool takeValue(const QStringList &arguments, qsizetype &i, const QString &name, QString *value)
{
    const QString &argument = arguments.at(i);
    // The joined form takes everything after the '='. "--restore-backup=" gives an empty value,
    // which parse then treats as no restore.
    if (argument.startsWith(name + QLatin1Char('='))) {
        *value = argument.mid(name.size() + 1);
        return true;
    }
    if (argument != name)
        return false;
    // A next argument starting with "--" counts as missing, so "--restore-backup --data x" throws
    // instead of restoring a backup named "--data".
    if (i + 1 >= arguments.size() || arguments.at(i + 1).startsWith(QLatin1String("--")))
        throw AppError(QStringLiteral("%1 后面缺少值。\n%2").arg(name, usage()));
    *value = arguments.at(++i);
    return true;
}

Arguments parse(const QStringList &arguments)
{
    Arguments parsed;
    // Starts at 1 to skip the program name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QString value;
        if (arguments.at(i) == QLatin1String(ListOption)) {
            parsed.list = true;
        } else if (takeValue(arguments, i, QLatin1String(RestoreOption), &value)) {
            parsed.restore = value;
        } else if (takeValue(arguments, i, QStringLiteral("--data"), &value)) {
            parsed.data = value;
        } else {
            throw AppError(QStringLiteral("无法理解的参数 %1。\n%2").arg(arguments.at(i), usage()));
        }
    }
    // True only when exactly one was asked for: both given makes true == true, neither makes false
    // == false, and either way the usage is thrown.
    if (parsed.list == !parsed.restore.isEmpty())
        throw AppError(usage());
    return parsed;
}

int list(const QString &root)
{
    // One tab-separated line per snapshot: name, ISO time, kind label, size in bytes and native
    // path.
    const QList<Snapshot> snapshots = SnapshotFolder(root).list();
    for (const Snapshot &snapshot : snapshots) {
        print(stdout,
              QStringList{snapshot.name, snapshot.isoTimeText(), Snapshot::kindLabel(snapshot.kind),
                          QString::number(snapshot.size), QDir::toNativeSeparators(snapshot.path)}
                  .join(QLatin1Char('\t')));
    }
    // An empty folder still exits with 0; the note goes to standard error so standard output stays
    // empty.
    if (snapshots.isEmpty())
        print(stderr, QStringLiteral("%1 中没有备份。")
                          .arg(QDir::toNativeSeparators(SnapshotFolder(root).path())));
    return 0;
}

int restore(const QString &root, const QString &name)
{
    const QString settings = Paths::resolveIn(root, QStringLiteral("velmora.ini"));
    // A server database is refused before any lock is taken or any file is touched.
    if (DatabaseSettings::read(settings).engine == DatabaseSettings::Engine::PostgreSQL)
        throw AppError(QStringLiteral("程序的记录在服务器上，恢复本机文件的备份不会改变它们，"
                                      "没有恢复。服务器的备份由管理员用服务器的工具恢复。"));
    DataLock lock(root, DataLock::Role::Import);
    // tryLock does not wait: a folder in use ends the command with the holder's message.
    if (!lock.tryLock())
        throw AppError(lock.holderMessage() + QStringLiteral("没有恢复。"));
    // Runs while the lock is held, before the snapshot is looked up.
    InterruptedImport::settle(root);
    const Snapshot snapshot = SnapshotFolder(root).find(name);
    // Checked before the before-restore snapshot is made, so a snapshot that fails the check
    // leaves the folder as it was.
    SnapshotRestore::check(snapshot);

    std::optional<Snapshot> before;
    try {
        OnlineSnapshot online(root, Snapshot::Kind::BeforeRestore,
                              OnlineSnapshot::Source::OwnConnections);
        before = online.runToEnd();
    } catch (const AppError &error) {
        // Files that cannot be read as databases are kept as they are instead.
        if (error.kind() != AppError::Kind::Damaged && error.kind() != AppError::Kind::MissingFile)
            throw AppError(error.text() + QStringLiteral("没有恢复。"), error.detail());
        // With damaged or missing files, before stays empty and swapIn receives no before-restore
        // snapshot.
        print(stderr, error.text() + QStringLiteral("现有文件按原样保存。"));
    }
    // The window passes a function that reconfigures its database connections here; the command
    // passes one that does nothing.
    const Snapshot made = SnapshotRestore(root).swapIn(snapshot, before, [] {});
    print(stdout, QStringLiteral("已恢复备份 %1（%2，%3）。恢复前的数据存为备份 %4。")
                      .arg(snapshot.name, snapshot.localTimeText(),
                           Snapshot::kindLabel(snapshot.kind), made.name));
    return 0;
}
} // namespace

bool BackupCommand::isRequested(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        // Matches only the exact options or the "--restore-backup=" prefix, whose 17 characters
        // strncmp compares; "--data" alone does not ask for a command.
        if (std::strcmp(argv[i], ListOption) == 0 || std::strcmp(argv[i], RestoreOption) == 0 ||
            std::strncmp(argv[i], "--restore-backup=", 17) == 0)
            return true;
    }
    return false;
}

int BackupCommand::run(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    try {
        const Arguments arguments = parse(QCoreApplication::arguments());
        // Without --data the program's usual data folder is used.
        const QString root = arguments.data.isEmpty() ? Paths::dataDir() : arguments.data;
        // A folder without DATA, such as a mistyped --data, is rejected before listing or
        // restoring.
        if (!QFileInfo(Paths::resolveIn(root, QStringLiteral("DATA"))).isDir())
            throw AppError(QStringLiteral("%1 中没有 DATA 文件夹。")
                               .arg(QDir::toNativeSeparators(QDir(root).absolutePath())));
        return arguments.list ? list(root) : restore(root, arguments.restore);
    } catch (const AppError &error) {
        // The detail, when there is one, follows on its own line.
        print(stderr, error.detail().isEmpty() ? error.text()
                                               : error.text() + QLatin1Char('\n') + error.detail());
    }
    // Reached only after an error was printed.
    return 1;
}
