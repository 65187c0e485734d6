/*
 * Runs the command-line history reader. isRequested scans the raw argv for the option before any
 * Qt object exists; run then makes a QCoreApplication, parses its arguments, points Paths at
 * another folder when --data is given, reads every matching history entry and writes one
 * tab-separated line per entry to standard output. Bad arguments end with 2 and the usage on
 * standard error; a failed read ends with 1 and the error's text and detail. Both the success path
 * and the read-failure path release the database connections.
 */
#include "shell/historycommand.h"

#include "store/apperror.h"
#include "store/bankcode.h"
#include "store/connection.h"
#include "store/databaseconnections.h"
#include "store/historyreader.h"
#include "store/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <cstring>

namespace {
const char Option[] = "--history";

struct Arguments
{
    QString data;
    QString bank;
    qint64 account = -1;
};

struct BadArguments
{
    QString text;
};

QString usage()
{
    return QStringLiteral("用法：velmora --history [--data 程序文件夹] [银行编码 [用户编号]]");
}

Arguments parse(const QStringList &arguments)
{
    Arguments parsed;
    QStringList positional;
    // Starts at 1 to skip the program name; the option itself may stand anywhere and is skipped
    // wherever it appears.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String(Option))
            continue;
        if (argument == QLatin1String("--data")) {
            // A second --data is refused with the same message as a missing folder.
            if (i + 1 >= arguments.size() || !parsed.data.isEmpty())
                throw BadArguments{QStringLiteral("--data 后面缺少程序文件夹。")};
            parsed.data = arguments.at(++i);
        } else if (argument.startsWith(QLatin1Char('-'))) {
            throw BadArguments{QStringLiteral("无法理解的参数 %1。").arg(argument)};
        } else {
            positional << argument;
        }
    }
    // With no positional argument, bank stays empty and account stays -1, and both are passed to
    // all() as they are; one argument sets only the bank.
    if (positional.size() > 2)
        throw BadArguments{QStringLiteral("参数太多：%1。").arg(positional.join(QLatin1Char(' ')))};
    if (!positional.isEmpty()) {
        const QString problem = BankCode::problem(positional.at(0));
        if (!problem.isEmpty())
            throw BadArguments{problem};
        parsed.bank = positional.at(0);
    }
    if (positional.size() == 2) {
        bool ok = false;
        parsed.account = positional.at(1).toLongLong(&ok);
        // For example, 12 gives account 12, while 12a or a number too large for 64 bits fails the
        // conversion and is refused.
        if (!ok || parsed.account < 0)
            throw BadArguments{QStringLiteral("用户编号 %1 不是一个整数。").arg(positional.at(1))};
    }
    return parsed;
}

// One value a field: tabs and line breaks would split the line.
QString field(const QVariant &value)
{
    // A null value prints as an empty field, the same as an empty string.
    if (value.isNull())
        return {};
    QString text = value.toString();
    // Backslashes are doubled first, so the escapes added below cannot be confused with text in
    // the data: a literal backslash followed by t prints as three characters, a real tab as two.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    text.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return text;
}

void print(std::FILE *stream, const QString &text)
{
    // Converted with the locale's 8-bit encoding and written as raw bytes.
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}
} // namespace

bool HistoryCommand::isRequested(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], Option) == 0)
            return true;
    }
    return false;
}

int HistoryCommand::run(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Arguments arguments;
    try {
        arguments = parse(QCoreApplication::arguments());
    } catch (const BadArguments &bad) {
        print(stderr, QStringLiteral("velmora: %1\n%2\n").arg(bad.text, usage()));
        return 2;
    }
    try {
        if (!arguments.data.isEmpty()) {
            if (!QFileInfo(arguments.data).isDir())
                throw AppError(QStringLiteral("文件夹 %1 不存在。")
                                   .arg(QDir::toNativeSeparators(arguments.data)));
            Paths::setBaseDir(arguments.data);
        }
        DatabaseConnections::create();
        DatabaseConnections::configure();
        const QList<HistoryEntry> entries =
            HistoryReader(Connection::accountsName()).all(arguments.bank, arguments.account);
        QString out;
        for (const HistoryEntry &entry : entries) {
            // Time and action go out as they are; the other seven values pass through field() so
            // that none can split the line.
            out += QStringList{entry.time,         field(entry.who),      field(entry.bank),
                               field(entry.table), field(entry.key),      entry.action,
                               field(entry.field), field(entry.oldValue), field(entry.newValue)}
                       .join(QLatin1Char('\t')) +
                   QLatin1Char('\n');
            // Once the buffer passes 65536 characters it is written out and emptied, so a long
            // history is not held whole in memory.
            if (out.size() > 1 << 16) {
                print(stdout, out);
                out.clear();
            }
        }
        print(stdout, out);
        std::fflush(stdout);
        DatabaseConnections::release();
        return 0;
    } catch (const AppError &error) {
        print(stderr, QStringLiteral("velmora: 没有读出修改历史：%1\n").arg(error.text()));
        if (!error.detail().isEmpty())
            print(stderr, error.detail() + QLatin1Char('\n'));
    }
    DatabaseConnections::release();
    return 1;
}
