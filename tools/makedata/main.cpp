// Builds the files the program finds beside its executable from the text under data/:
// DATA/BankSQL.MDB (catalogue, pictures drawn here), DATA/myDB.mdb (accounts) and Config/*.ini.

#include "builderror.h"
#include "cardicon.h"
#include "databasefile.h"
#include "datacheck.h"
#include "sqlscript.h"
#include "textfiles.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>

namespace {

// Holds the four paths taken from the command line; configDir may stay empty, the others are
// required.
struct Options
{
    QString catalogueSql;
    QString accountsSql;
    QString configDir;
    QString outDir;
};

Options parseOptions(const QGuiApplication &app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Builds Velmora's delivered data."));
    parser.addHelpOption();
    const QCommandLineOption catalogue(QStringLiteral("catalogue"),
                                       QStringLiteral("SQL of the catalogue"),
                                       QStringLiteral("file"));
    const QCommandLineOption accounts(
        QStringLiteral("accounts"), QStringLiteral("SQL of the accounts"), QStringLiteral("file"));
    const QCommandLineOption config(QStringLiteral("config"),
                                    QStringLiteral("folder of UTF-8 cell files"),
                                    QStringLiteral("dir"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("the executable's folder"),
                                 QStringLiteral("dir"));
    parser.addOptions({catalogue, accounts, config, out});
    parser.process(app);
    const Options options{parser.value(catalogue), parser.value(accounts), parser.value(config),
                          parser.value(out)};
    // The cell folder is optional, but a missing catalogue, accounts or output path prints the
    // help text and exits the process with code 2 before any file is touched.
    if (options.catalogueSql.isEmpty() || options.accountsSql.isEmpty() || options.outDir.isEmpty())
        parser.showHelp(2);
    return options;
}

// Collects the .ini files of the folder, sorted by name, as full paths; with no folder given, no
// cell files are written and none are checked.
QStringList cellSources(const QString &configDir)
{
    if (configDir.isEmpty())
        return {};
    QStringList paths;
    const QDir dir(configDir);
    for (const QString &name : dir.entryList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name))
        paths << dir.filePath(name);
    return paths;
}

void makeFolder(const QDir &root, const QString &name)
{
    // mkpath also succeeds when the folder already exists, so a rebuild into the same output
    // folder does not fail here.
    if (!root.mkpath(name))
        throw BuildError(QStringLiteral("%1: cannot create the folder").arg(root.filePath(name)));
}

// Notes about allowed gaps go to stderr and the build goes on, while faults leave DataCheck::run
// as a BuildError that reaches main.
void check(const DatabaseFile &catalogue, const DatabaseFile &accounts, const QStringList &cells)
{
    DataCheck check(catalogue.database(), accounts.database());
    for (const QString &note : check.run(cells))
        std::fprintf(stderr, "velmora_makedata: note: %s\n", qPrintable(note));
}

void build(const Options &options)
{
    const QDir out(options.outDir);
    makeFolder(out, QStringLiteral("DATA"));
    makeFolder(out, QStringLiteral("Config"));
    const QStringList cells = cellSources(options.configDir);

    DatabaseFile catalogue(out.filePath(QStringLiteral("DATA/BankSQL.MDB")));
    SqlScript::runFile(catalogue.database(), options.catalogueSql);
    // The pictures are added after the catalogue script has run and before the check, so the check
    // sees the filled catalogue.
    CardIcon::fillCatalogue(catalogue.database());
    DatabaseFile accounts(out.filePath(QStringLiteral("DATA/myDB.mdb")));
    SqlScript::runFile(accounts.database(), options.accountsSql);
    // Both databases are checked together, and the two commits below are reached only if the check
    // returns without throwing.
    check(catalogue, accounts, cells);
    catalogue.commit();
    accounts.commit();

    // Cell files come from Windows machines in UTF-16, so the demo one does too.
    for (const QString &source : cells) {
        // The target keeps the source's file name, so data/config/x.ini is written as
        // <out>/Config/x.ini.
        const QString target =
            out.filePath(QStringLiteral("Config/") + QFileInfo(source).fileName());
        TextFiles::write(target, TextFiles::toWindowsUnicode(TextFiles::readUtf8(source)));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // The pictures need a GUI application for fonts, never a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Only sets the offscreen platform when the caller has not chosen one, so an explicit
    // QT_QPA_PLATFORM still wins.
    QGuiApplication app(argc, argv);
    // Every BuildError becomes one message line and exit code 1; success returns 0, and a bad
    // command line has already exited with 2.
    try {
        build(parseOptions(app));
    } catch (const BuildError &error) {
        std::fprintf(stderr, "velmora_makedata: %s\n", error.what());
        return 1;
    }
    return 0;
}
