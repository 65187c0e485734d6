/*
 * Reads the program's arguments against a fixed table of options, without needing a Qt application
 * object. parse() walks the list once, storing each accepted option under its long name in
 * m_values. It stops at the first mistake and leaves a message in m_error. Arguments that belong
 * to Qt are stepped over rather than rejected. answerWithoutWindow() then turns an error, --help
 * or --version into printed text and an exit code; the help is built from the same option table.
 */
#include "shell/commandline.h"

#include <cstdio>

#ifndef VELMORA_VERSION
// These are fallbacks for builds that do not pass the values in.
#define VELMORA_VERSION "0"
#endif
#ifndef VELMORA_HOMEPAGE
#define VELMORA_HOMEPAGE ""
#endif
#ifndef VELMORA_BUG_URL
#define VELMORA_BUG_URL ""
#endif

namespace {
// Qt's own options, which Qt also accepts with two dashes; those in the first list take a value.
const QStringList QtValueOptions = {"platform",
                                    "platformpluginpath",
                                    "platformtheme",
                                    "plugin",
                                    "qwindowgeometry",
                                    "qwindowicon",
                                    "qwindowtitle",
                                    "display",
                                    "geometry",
                                    "style",
                                    "stylesheet",
                                    "session",
                                    "name",
                                    "title",
                                    "qmljsdebugger"};
const QStringList QtFlagOptions = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

const CommandLine::Option *findOption(const QString &name)
{
    for (const CommandLine::Option &option : CommandLine::options()) {
        if (option.name == name)
            return &option;
    }
    return nullptr;
}

// Options without a short name are skipped, so a lone "-" (empty after the dash) matches nothing
// and falls to Qt.
const CommandLine::Option *findShort(const QString &name)
{
    for (const CommandLine::Option &option : CommandLine::options()) {
        if (!option.shortName.isEmpty() && option.shortName == name)
            return &option;
    }
    return nullptr;
}

void print(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    // The stream is flushed at once because the caller returns an exit code right after printing.
    std::fflush(stream);
}
} // namespace

const QList<CommandLine::Option> &CommandLine::options()
{
    // The table is built once, on first use, and its order is the order of the help. take()
    // refuses every entry with importOnly set, naming its goesWith (or --import-access) in the
    // message.
    static const QList<Option> table = {
        {QStringLiteral("help"),
         QStringLiteral("h"),
         {},
         QStringLiteral("显示此帮助并退出"),
         false,
         {}},
        {QStringLiteral("version"), {}, {}, QStringLiteral("显示版本并退出"), false, {}},
        {QStringLiteral("import-access"),
         {},
         QStringLiteral("文件夹"),
         QStringLiteral("从旧程序的文件夹（含 DATA 和 Config，或放着两个数据库文件）导入，"
                        "不打开窗口"),
         true,
         {}},
        {QStringLiteral("replace"),
         {},
         {},
         QStringLiteral("与 --import-access 一起：替换已有的数据库，原文件先存为导入前的备份"
                        "（backups/<时间>-import）"),
         true,
         {}},
        {QStringLiteral("force-row-counts"),
         {},
         {},
         QStringLiteral("与 --import-access 一起：表里读到的行数与文件记下的不符时照样导入，"
                        "摘要里列出这些表"),
         true,
         {}},
        {QStringLiteral("data"),
         {},
         QStringLiteral("文件夹"),
         QStringLiteral("与 --import-access、--list-backups、--restore-backup 或 --history "
                        "一起：用这个程序文件夹，而不是本程序的数据文件夹"),
         true,
         QStringLiteral("--import-access、--list-backups、--restore-backup 或 --history")},
        {QStringLiteral("list-backups"),
         {},
         {},
         QStringLiteral("列出本机数据文件的备份，新的在前，每行以制表符分隔：名称、时间、类型、"
                        "字节数、位置；不打开窗口"),
         true,
         QStringLiteral("--list-backups")},
        {QStringLiteral("restore-backup"),
         {},
         QStringLiteral("名称"),
         QStringLiteral("用这个备份替换本机的数据文件（先存一个恢复前的备份）；程序运行时不能"
                        "恢复；不打开窗口"),
         true,
         QStringLiteral("--restore-backup")},
        {QStringLiteral("history"),
         {},
         QStringLiteral("[银行编码 [用户编号]]"),
         QStringLiteral("按时间先后打印修改历史，每行一次修改，制表符分隔：时间、操作人、银行、"
                        "表、键、操作、字段、原值、新值；程序运行时也可用，不打开窗口"),
         true,
         QStringLiteral("--history")},
    };
    return table;
}

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine line;
    line.take(arguments);
    return line;
}

CommandLine CommandLine::fromArgv(int argc, char *argv[])
{
    QStringList arguments;
    // The loop starts at 1 to leave out the program's name, as parse() expects.
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return parse(arguments);
}

void CommandLine::take(const QStringList &arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // Everything after "--" is ignored.
        if (argument == QLatin1String("--"))
            return;
        const Option *option = nullptr;
        QString name;
        std::optional<QString> inlineValue;
        if (argument.startsWith(QLatin1String("--"))) {
            // The name ends at the first '=' and the value is everything after it, so "--data=a=b"
            // gives the name "data" and the value "a=b".
            name = argument.mid(2).section(QLatin1Char('='), 0, 0);
            if (argument.contains(QLatin1Char('=')))
                inlineValue = argument.section(QLatin1Char('='), 1);
            option = findOption(name);
        } else if (argument.startsWith(QLatin1Char('-'))) {
            option = findShort(argument.mid(1));
            if (!option)
                continue; // Qt's own
        } else {
            // The value of a single-dash Qt option lands here: in "-platform offscreen",
            // "offscreen" is skipped after "-platform" was skipped above.
            continue; // a value of one of Qt's options
        }
        if (!option) {
            // These are Qt's value options written with two dashes. "--platform offscreen" also
            // steps over "offscreen", while "--platform=offscreen" already holds its value.
            if (QtValueOptions.contains(name)) {
                if (!inlineValue)
                    ++i;
                continue;
            }
            if (QtFlagOptions.contains(name))
                continue;
            // Parsing stops at the first unknown option, and later arguments are not looked at.
            m_error = QStringLiteral("未知选项：%1").arg(argument);
            return;
        }
        if (option->importOnly) {
            m_error = QStringLiteral("选项 --%1 只能与 %2 一起用")
                          .arg(option->name, option->goesWith.isEmpty()
                                                 ? QStringLiteral("--import-access")
                                                 : option->goesWith);
            return;
        }
        if (option->valueName.isEmpty()) {
            if (inlineValue) {
                m_error = QStringLiteral("选项 --%1 不带值").arg(option->name);
                return;
            }
            // A flag is stored with an empty value, since isSet() only asks whether the name is
            // present.
            m_values.insert(option->name, QString());
        } else if (inlineValue) {
            m_values.insert(option->name, *inlineValue);
        } else if (i + 1 < arguments.size()) {
            // The next argument is taken as the value whatever it looks like, so "--data
            // --history" makes "--history" the folder. A repeated option overwrites the earlier
            // value.
            m_values.insert(option->name, arguments.at(++i));
        } else {
            m_error = QStringLiteral("选项 --%1 缺少 %2").arg(option->name, option->valueName);
            return;
        }
    }
}

std::optional<int> CommandLine::answerWithoutWindow() const
{
    // An error wins over --help and --version, so "--help --bogus" prints the error and exits with
    // 2.
    if (!m_error.isEmpty()) {
        print(stderr,
              QStringLiteral("velmora: %1\n用 velmora --help 查看可用的选项。\n").arg(m_error));
        return 2;
    }
    if (isSet(QStringLiteral("help"))) {
        print(stdout, helpText());
        return 0;
    }
    if (isSet(QStringLiteral("version"))) {
        print(stdout, versionText());
        return 0;
    }
    return std::nullopt;
}

QString CommandLine::version()
{
    return QStringLiteral(VELMORA_VERSION);
}

QString CommandLine::homePage()
{
    return QStringLiteral(VELMORA_HOMEPAGE);
}

QString CommandLine::faultPage()
{
    return QStringLiteral(VELMORA_BUG_URL);
}

QString CommandLine::helpText()
{
    QString text =
        QStringLiteral("用法：velmora [选项]\n"
                       "Velmora流水账管理系统：按银行记录账户。不带选项时打开主窗口。\n\n"
                       "选项：\n");
    for (const Option &option : options()) {
        QString names = option.shortName.isEmpty() ? QStringLiteral("    ")
                                                   : QStringLiteral("-%1, ").arg(option.shortName);
        names += QStringLiteral("--") + option.name;
        if (!option.valueName.isEmpty())
            names += QLatin1Char(' ') + option.valueName;
        // Names are padded on the right to 24 characters so the descriptions line up. Options
        // without a short name start with four spaces so they stand under "-h, ".
        text += QStringLiteral("  %1  %2\n").arg(names, -24).arg(option.description);
    }
    text += QStringLiteral("\nQt 自身的选项（如 -platform offscreen）照常可用。\n"
                           "主页：%1\n报告问题：%2\n")
                .arg(homePage(), faultPage());
    return text;
}

QString CommandLine::versionText()
{
    return QStringLiteral("velmora %1\n").arg(version());
}
