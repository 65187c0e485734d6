/*
 * Checks the command-line parser on argument lists, then the built program on help, version and an
 * unknown option. parse_data and parse compare the error text and, for every known option, whether
 * it is set. The second pair runs the binary named by an environment variable with no display and
 * with the instance lock already held, so help and version must print and exit before any window
 * or lock is needed.
 */
#include "shell/commandline.h"
#include "shell/instanceguard.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class CommandLineTest : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void helpAndVersion_needNoDisplayNorLock_data();
    void helpAndVersion_needNoDisplayNorLock();
};

void CommandLineTest::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    // Names of the options expected set; every other option must be unset.
    QTest::addColumn<QStringList>("set");

    QTest::newRow("none") << QStringList{} << "" << QStringList{};
    QTest::newRow("help") << QStringList{"--help"} << "" << QStringList{"help"};
    QTest::newRow("short help") << QStringList{"-h"} << "" << QStringList{"help"};
    QTest::newRow("version") << QStringList{"--version"} << "" << QStringList{"version"};
    QTest::newRow("both") << QStringList{"--version", "--help"} << ""
                          << QStringList{"help", "version"};
    // Qt's own options, in single- and double-dash forms and with an = value, pass without error,
    // and only --version counts.
    QTest::newRow("Qt's own left to Qt")
        << QStringList{"-platform", "offscreen", "--style=fusion", "--platform",
                       "xcb",       "-reverse",  "--version"}
        << "" << QStringList{"version"};
    // After --, --help is an ordinary argument.
    QTest::newRow("after --, nothing is ours")
        << QStringList{"--", "--help"} << "" << QStringList{};
    QTest::newRow("unknown") << QStringList{"--hlep"} << "未知选项：--hlep" << QStringList{};
    QTest::newRow("value to a flag")
        << QStringList{"--version=2"} << "选项 --version 不带值" << QStringList{};
    // --replace on its own is refused because it needs --import-access.
    QTest::newRow("import's own without the import")
        << QStringList{"--replace"} << "选项 --replace 只能与 --import-access 一起用"
        << QStringList{};
}

void CommandLineTest::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    QFETCH(QStringList, set);
    const CommandLine line = CommandLine::parse(arguments);
    QCOMPARE(line.error(), error);
    // Loops over all options, so an option set by mistake fails as surely as one missed.
    for (const CommandLine::Option &option : CommandLine::options())
        QCOMPARE(line.isSet(option.name), set.contains(option.name));
}

void CommandLineTest::helpAndVersion_needNoDisplayNorLock_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    QTest::newRow("help") << "--help" << 0 << "用法：velmora [选项]";
    // Exactly the name, a space, the version and a newline.
    QTest::newRow("version") << "--version" << 0 << "velmora " + CommandLine::version() + "\n";
    // Exit code 2, with the message on standard error.
    QTest::newRow("unknown") << "--bogus" << 2 << "velmora: 未知选项：--bogus";
}

void CommandLineTest::helpAndVersion_needNoDisplayNorLock()
{
    QFETCH(QString, argument);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    const QString program = qEnvironmentVariable("VELMORA_TEST_BIN");
    if (program.isEmpty())
        QSKIP("VELMORA_TEST_BIN not set");

    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    // Runtime directories must be owner-only, so the lock can be created in it.
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Holding the lock here makes the child see another copy running; help and version must not
    // stop at that.
    InstanceGuard running; // a copy already runs
    QVERIFY(running.acquire());

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    // With no display, the xcb platform cannot start, so a window attempt would end the process
    // and fail the exit-code check.
    environment.insert("QT_QPA_PLATFORM", "xcb"); // any window would end the process
    process.setProcessEnvironment(environment);
    process.start(program, {argument});
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);
    // Success prints to standard output, an error to standard error.
    const QString printed = QString::fromUtf8(exitCode == 0 ? process.readAllStandardOutput()
                                                            : process.readAllStandardError());
    QVERIFY2(printed.startsWith(output), qPrintable(printed));
    if (argument == "--help") {
        for (const CommandLine::Option &option : CommandLine::options())
            QVERIFY(printed.contains("--" + option.name));
        // Every option the program reads, the import's too.
        for (const char *name : {"--help", "--version", "--import-access", "--replace", "--force-row-counts", "--data"})
            QVERIFY2(printed.contains(name), name);
    }
}

// The parser tests need no window, so no GUI application object is made.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
