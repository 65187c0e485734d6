/*
 * Tests how Paths chooses between a portable layout, with data beside the executable, and an
 * installed one, with data in the user's XDG data folder, and how DataFolder copies the installed
 * templates there. Each test function gets a fresh temporary root from init. init points
 * XDG_DATA_HOME and XDG_CONFIG_HOME inside that root and sets Paths' base folder to prefix/bin.
 * cleanup undoes the base folder and gives bin back its write permission before the root is
 * removed.
 */
#include "store/datafolder.h"
#include "store/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// A prefix as an install makes it: bin/ for the executable, the templates under share/.
class DataFolderTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void mode_followsWhatLiesBesideTheExecutable_data();
    void mode_followsWhatLiesBesideTheExecutable();
    void prepare_fillsUserFolderOnceAndKeepsUserData();
    void fill_failsWholeAndCleanly();

private:
    void write(const QString &relative, const QByteArray &bytes);
    QString path(const QString &relative) const { return m_root->path() + '/' + relative; }

    // Recreated in init and reset in cleanup, so path() is valid only while a test runs.
    std::unique_ptr<QTemporaryDir> m_root;
};

void DataFolderTest::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    // Both XDG variables are redirected, so no test touches the real home folders.
    qputenv("XDG_DATA_HOME", path("home-data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", path("home-config").toLocal8Bit());
    QDir().mkpath(path("prefix/bin"));
    // prefix/share is the sibling of this folder, as in an installed tree, which is where the
    // templates are looked for.
    Paths::setBaseDir(path("prefix/bin"));
}

void DataFolderTest::cleanup()
{
    Paths::resetBaseDir();
    // Done before the reset because a test may leave bin without write permission, and its entries
    // could not be removed then.
    QFile::setPermissions(path("prefix/bin"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_root.reset();
}

void DataFolderTest::write(const QString &relative, const QByteArray &bytes)
{
    // Missing parent folders are created, so callers can name deep template paths directly.
    QDir().mkpath(QFileInfo(path(relative)).path());
    QFile file(path(relative));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void DataFolderTest::mode_followsWhatLiesBesideTheExecutable_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("installed");
    // Portable is chosen by DATA/myDB.mdb beside the executable, matched without letter case. It
    // wins over installed templates.
    QTest::newRow("portable") << QStringList{"prefix/bin/DATA/myDB.mdb"} << false << false;
    QTest::newRow("portable, other letter case")
        << QStringList{"prefix/bin/data/mydb.mdb"} << false << false;
    QTest::newRow("portable wins over templates")
        << QStringList{"prefix/bin/DATA/myDB.mdb", "prefix/share/velmora/templates/velmora.ini"}
        << false << false;
    // Taking write permission from bin must not move the decision to the installed layout.
    QTest::newRow("read-only portable stays portable")
        << QStringList{"prefix/bin/DATA/myDB.mdb", "prefix/share/velmora/templates/velmora.ini"}
        << true << false;
    QTest::newRow("installed") << QStringList{"prefix/share/velmora/templates/velmora.ini"} << false
                               << true;
    // With neither the database nor the templates present, the answer is still portable.
    QTest::newRow("neither: portable") << QStringList{} << false << false;
}

void DataFolderTest::mode_followsWhatLiesBesideTheExecutable()
{
    QFETCH(QStringList, files);
    QFETCH(bool, readOnly);
    QFETCH(bool, installed);
    for (const QString &file : files)
        write(file, "x");
    if (readOnly)
        QVERIFY(QFile::setPermissions(path("prefix/bin"), QFile::ReadOwner | QFile::ExeOwner));

    QCOMPARE(Paths::mode(), installed ? Paths::Mode::Installed : Paths::Mode::Portable);
    // Installed data goes in the app-id folder under XDG_DATA_HOME, while portable data is bin
    // itself. Both end in a slash, so settingsFile is a plain concatenation.
    const QString expected =
        installed ? path("home-data/io.github.velmora.Velmora/") : path("prefix/bin/");
    QCOMPARE(Paths::dataDir(), expected);
    QCOMPARE(Paths::settingsFile(), expected + "velmora.ini");
    // The user settings folder is under XDG_CONFIG_HOME in both modes.
    QCOMPARE(Paths::userSettingsDir(), path("home-config/io.github.velmora.Velmora/"));
    QFile::setPermissions(path("prefix/bin"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// prepare runs twice. The first run fills the user folder from the templates. The second run,
// after the user deletes velmora.ini, brings back only that file and keeps the edited accounts
// file.
void DataFolderTest::prepare_fillsUserFolderOnceAndKeepsUserData()
{
    write("prefix/share/velmora/templates/DATA/myDB.mdb", "demo accounts");
    write("prefix/share/velmora/templates/DATA/BankSQL.MDB", "demo catalogue");
    write("prefix/share/velmora/templates/Config/B01Cell.ini", "cells");
    write("prefix/share/velmora/templates/velmora.ini", "settings");
    // Installed templates are not the user's to write.
    QFile::setPermissions(path("prefix/share/velmora/templates/DATA/myDB.mdb"), QFile::ReadOwner);

    // An empty string means success: problems come back as text rather than as exceptions.
    QCOMPARE(DataFolder::prepare(), QString());
    const QString user = path("home-data/io.github.velmora.Velmora/");
    QFile accounts(user + "DATA/myDB.mdb");
    // The copy must be writable although its template was read-only.
    QVERIFY(accounts.open(QIODevice::ReadWrite));
    QCOMPARE(accounts.readAll(), QByteArray("demo accounts"));
    accounts.write(" and the user's own");
    accounts.close();
    QVERIFY(QFile::exists(user + "DATA/BankSQL.MDB"));
    QVERIFY(QFile::exists(user + "Config/B01Cell.ini"));
    QVERIFY(QFile::exists(user + "velmora.ini"));
    // Exactly the three template entries, with no hidden marker or leftover temporary file.
    QCOMPARE(QDir(user).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{"Config", "DATA", "velmora.ini"}));

    // A later start keeps what the user has and brings back only what is missing.
    QVERIFY(QFile::remove(user + "velmora.ini"));
    QCOMPARE(DataFolder::prepare(), QString());
    QVERIFY(QFile::exists(user + "velmora.ini"));
    // The same QFile is reopened, and its content shows that the appended text survived the second
    // prepare.
    QVERIFY(accounts.open(QIODevice::ReadOnly));
    QCOMPARE(accounts.readAll(), QByteArray("demo accounts and the user's own"));
}

// fill copies a template tree into a target folder. It must fail on the dangling link and leave
// the target with no entries, not even the myDB.mdb copied before the link.
void DataFolderTest::fill_failsWholeAndCleanly()
{
    write("templates/DATA/myDB.mdb", "a");
    // A dangling link cannot be copied, whoever runs the test; the file before it was.
    QVERIFY(QFile::link(path("nowhere"), path("templates/DATA/zz-dangling")));
    const QString problem = DataFolder::fill(path("templates"), path("target"));
    // The message names the DATA folder where copying stopped.
    QVERIFY2(problem.contains("DATA"), qPrintable(problem));
    // No half-filled DATA that a later start would take for the user's own.
    QCOMPARE(QDir(path("target")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{});
}

QTEST_GUILESS_MAIN(DataFolderTest)
#include "tst_datafolder.moc"
