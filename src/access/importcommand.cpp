/*
 * Runs the console import. isRequested spots the option among the raw arguments before any Qt
 * object exists. run then builds a QCoreApplication, parses the arguments into an Arguments
 * record, and drives an AccessImport with the located sources, the replace and row-count switches
 * and a throttled progress printer. A completed import prints its summary and returns 0. An
 * AppError or ImportCancelled puts its message on standard error and returns 1.
 */
#include "access/importcommand.h"

#include "access/accessimport.h"
#include "store/apperror.h"
#include "store/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStringList>
#include <cstdio>
#include <cstring>

namespace {
// Matched exactly by both isRequested and parse, so a form such as --import-access=x is not
// recognised as this option.
const char Option[] = "--import-access";

// Converts each line to the local 8-bit encoding and flushes it at once, so progress shows while
// the import is still running, even when the stream is piped.
void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

struct Arguments
{
    QString folder;
    QString data;
    bool replace = false;
    bool forceRowCounts = false;
};

QString usage()
{
    return QStringLiteral(
        "用法：velmora --import-access 旧程序文件夹 [--replace] [--force-row-counts] [--data 程序文件夹]");
}

// Walks the arguments after the program name. The folder and --data each take the following
// argument unless it starts with --. A second --import-access or --data falls through to the
// unknown-argument error, because the first value is already set. Example: --import-access old
// --replace gives folder old and replace true.
Arguments parse(const QStringList &arguments)
{
    Arguments parsed;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // An option after it is no folder: "--import-access --data x" lacks the folder.
        const bool hasValue =
            i + 1 < arguments.size() && !arguments.at(i + 1).startsWith(QLatin1String("--"));
        if (argument == QLatin1String(Option) && !hasValue)
            throw AppError(QStringLiteral("没有导入：--import-access 后面缺少旧程序的文件夹。\n%1")
                               .arg(usage()));
        if (argument == QLatin1String(Option) && parsed.folder.isEmpty())
            parsed.folder = arguments.at(++i);
        else if (argument == QStringLiteral("--data") && !hasValue)
            throw AppError(
                QStringLiteral("没有导入：--data 后面缺少程序文件夹。\n%1").arg(usage()));
        else if (argument == QStringLiteral("--data") && parsed.data.isEmpty())
            parsed.data = arguments.at(++i);
        else if (argument == QStringLiteral("--replace"))
            parsed.replace = true;
        else if (argument == QStringLiteral("--force-row-counts"))
            parsed.forceRowCounts = true;
        else
            throw AppError(
                QStringLiteral("没有导入：无法理解的参数 %1。\n%2").arg(argument, usage()));
    }
    // Without the option's folder, only the usage text is thrown.
    if (parsed.folder.isEmpty())
        throw AppError(usage());
    return parsed;
}
} // namespace

// Compares raw argv with strcmp, so it can be called before any QCoreApplication exists.
bool ImportCommand::isRequested(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], Option) == 0)
            return true;
    }
    return false;
}

int ImportCommand::run(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    try {
        const Arguments arguments = parse(QCoreApplication::arguments());
        // Without --data, the program's own data folder is the target.
        const QString root = arguments.data.isEmpty() ? Paths::dataDir() : arguments.data;
        AccessImport import(root);
        import.setSources(AccessImport::locate(arguments.folder));
        import.setReplace(arguments.replace);
        import.setForceRowCounts(arguments.forceRowCounts);
        QElapsedTimer sinceLast;
        sinceLast.start();
        import.setProgress([&sinceLast](const QString &line) {
            // A line ending in an ellipsis announces a step and always prints. Other lines print
            // at most about once a second, counted from the last printed line.
            if (line.endsWith(QStringLiteral("…")) || sinceLast.elapsed() > 1000) {
                print(stdout, line);
        sinceLast.restart();
    }
});
print(stdout, QStringLiteral("从 %1 导入到 %2")
                  .arg(QDir::toNativeSeparators(arguments.folder),
                       QDir::toNativeSeparators(QDir(root).absolutePath())));
// Refusal or cancellation arrives here as an exception and goes to the handlers below, skipping
// the summary.
const ImportSummary summary = import.run();
print(stdout, summary.text());
return 0;
}
catch (const AppError &error)
{
    print(stderr, error.text());
}
catch (const ImportCancelled &)
{
    print(stderr, QStringLiteral("导入已取消，未做任何改动。"));
}
// Reached only from the two catch blocks.
return 1;
}
