/*
 * Exercises the database settings dialog: what it shows from the settings file, what OK, Cancel,
 * Test and Copy write or report, and the main window's data button switching the running program
 * to a server. Each test writes local files through a Fixture, collects message boxes with
 * MessageCatcher and reads the settings file back. The typed server password is kept in memory by
 * ServerPassword, which init clears before each test. Cases that reach the test cluster skip
 * unless TestServer::requested().
 */
#include "fixture.h"
#include "messagecatcher.h"
#include "modalanswerer.h"
#include "shell/databasedialog.h"
#include "shell/mainwindow.h"
#include "store/connection.h"
#include "store/connectionstring.h"
#include "store/inifile.h"
#include "store/paths.h"
#include "store/serverconnection.h"
#include "store/servercopy.h"
#include "store/serverpassword.h"
#include "testmain.h"
#include "testpicture.h"
#include "testschema.h"
#include "testserver.h"
#include "widgets/messages.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <optional>

// 设置数据库: what it writes to velmora.ini, what it answers about a server, the copy to an empty
// server database and the switch of the running program. The server cases reach the test
// cluster: run as shell_tst_databasedialog_pg.
namespace {
QString menuRow(const QString &name)
{
    // One catalogue entry with a picture blob; its SQL is a trivial SELECT.
    return QStringLiteral("INSERT INTO T_Menu VALUES (1, '%1', 'SELECT 1', %2);\n")
        .arg(name, TestPicture::blob(TestPicture::bmp(Qt::darkCyan)));
}

QString catalogue()
{
    // The last-bank and menu tables with a single entry, 甲.
    return QString::fromUtf8(TestSchema::LastBank) + TestSchema::Menu + menuRow("甲");
}
const QString Accounts = QString::fromUtf8(TestSchema::MoneyConfig) + TestSchema::plainBank("B01");
// A local choice that still carries server keys and a password holding ; and =, so tests can see
// each survive a rewrite. settingsBytes compares these exact CRLF bytes, so any write at all fails
// those checks.
const QByteArray LocalIni = "[Database]\r\nPassword=Secret;Pass=1\r\nEngine=SQLite\r\n"
                            "Host=db.example\r\nName=books\r\n";

// Skips the current test function unless the server run was requested; written without braces, so
// it is used only as a whole statement.
#define REQUIRE_SERVER()                                                                           \
    if (!TestServer::requested())                                                                  \
    QSKIP("reaches the test server: run as shell_tst_databasedialog_pg")

template <typename T> T *child(const QWidget *window, const char *name)
{
    // A missing child aborts the whole run with its name, instead of a later null dereference.
    T *widget = window->findChild<T *>(QLatin1String(name));
    if (!widget)
        qFatal("no %s in %s", name, qPrintable(window->objectName()));
    return widget;
}

void click(const QWidget *window, const char *name)
{
    // A real mouse click, so the button's clicked signal fires as it would for a user.
    QTest::mouseClick(child<QAbstractButton>(window, name), Qt::LeftButton);
}

void fillServer(const QWidget *dialog, const ServerSettings &server, const QString &password)
{
    // The server choice comes first; choosing local disables the server fields.
    click(dialog, "ServerButton");
    child<QLineEdit>(dialog, "HostEdit")->setText(server.host);
    child<QSpinBox>(dialog, "PortEdit")->setValue(server.port);
    child<QLineEdit>(dialog, "NameEdit")->setText(server.name);
    child<QLineEdit>(dialog, "UserEdit")->setText(server.user);
    // Picks the item with that text.
    child<QComboBox>(dialog, "SslModeBox")->setCurrentText(server.sslMode);
    child<QLineEdit>(dialog, "PasswordEdit")->setText(password);
}

// The password the test cluster's password file holds for its user.
QString clusterPassword()
{
    QFile file(qEnvironmentVariable("PGPASSFILE"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no password file for the test cluster");
    // The first line of the password file, host:port:database:user:password; section from field 4
    // to the end keeps any colons inside the password, and trimmed drops the newline.
    return QString::fromUtf8(file.readLine()).trimmed().section(QLatin1Char(':'), 4);
}

// Nothing listens on it: a connection there is refused at once.
constexpr int ClosedPort = 1;

QString setting(const QString &key)
{
    // A key of the Database group in the settings file the program itself uses.
    return IniFile(Paths::settingsFile()).value(QStringLiteral("Database"), key);
}

QByteArray settingsBytes()
{
    QFile file(Paths::settingsFile());
    // Empty when the settings file is absent.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A server database of the test cluster, dropped with the object.
struct ServerDatabase
{
    // Created with the object and dropped in the destructor, so a failed check, which returns
    // early, still drops it.
    ServerDatabase() : name(TestServer::createDatabase()) {}
    ~ServerDatabase() { TestServer::dropDatabase(name); }
    ServerSettings settings() const { return TestServer::settings(name); }
    const QString name;
};

QStringList names(const QListWidget *view)
{
    QStringList result;
    for (int i = 0; i < view->count(); ++i)
        result << view->item(i)->text();
    return result;
}
} // namespace

class DatabaseDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void dialog_showsSettingsAndWritesLocalChoice();
    void ok_refused_writesNothing_data();
    void ok_refused_writesNothing();
    void cancel_writesNothing();
    void ok_server_writesKeysKeepsPasswordInMemory();
    void test_answersClearlyWithoutPassword_data();
    void test_answersClearlyWithoutPassword();
    void test_silentServer_windowKeepsPainting();
    void copy_fillsEmptyDatabaseOnce();
    void dataButton_switchesRunningProgram();

private:
    void writeLocalFiles(Fixture &fixture);
};

void DatabaseDialogTest::init()
{
    // Each test starts with no password in memory, so has() checks mean this test's doing.
    ServerPassword::clear();
    Messages::setApplicationTitle(QStringLiteral("标题"));
}

void DatabaseDialogTest::writeLocalFiles(Fixture &fixture)
{
    fixture.writeCatalogue(catalogue());
    fixture.writeAccounts(Accounts);
    fixture.writeFile(QStringLiteral("velmora.ini"), LocalIni);
}

void DatabaseDialogTest::dialog_showsSettingsAndWritesLocalChoice()
{
    Fixture fixture;
    writeLocalFiles(fixture);
    // The same ini switched to the server engine, with no port and an SSL mode of verify-full.
    fixture.writeFile(QStringLiteral("velmora.ini"),
                      QByteArray(LocalIni).replace("SQLite", "PostgreSQL") +
                          "SslMode=verify-full\r\n");
    MessageCatcher catcher;
    DatabaseDialog dialog;
    QVERIFY(child<QRadioButton>(&dialog, "ServerButton")->isChecked());
    QCOMPARE(child<QLineEdit>(&dialog, "HostEdit")->text(), QStringLiteral("db.example"));
    // No port in the file shows the default 5432.
    QCOMPARE(child<QSpinBox>(&dialog, "PortEdit")->value(), 5432);
    QCOMPARE(child<QComboBox>(&dialog, "SslModeBox")->currentText(), QStringLiteral("verify-full"));
    QCOMPARE(child<QLineEdit>(&dialog, "PasswordEdit")->echoMode(), QLineEdit::Password);

    // Choosing local disables the server fields.
    click(&dialog, "LocalButton");
    QVERIFY(!child<QWidget>(&dialog, "ServerBox")->isEnabled());
    click(&dialog, "OKButton");
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY2(catcher.boxes().isEmpty(), qPrintable(catcher.texts().join('|')));
    QCOMPARE(setting("Engine"), QStringLiteral("SQLite"));
    QCOMPARE(setting("Password"), QStringLiteral("Secret;Pass=1"));
    // The server keys stay in the file while local is chosen.
    QCOMPARE(setting("Host"), QStringLiteral("db.example")); // there for a switch back
    QCOMPARE(setting("Name"), QStringLiteral("books"));
    QCOMPARE(setting("SslMode"), QStringLiteral("verify-full"));
}

void DatabaseDialogTest::ok_refused_writesNothing_data()
{
    QTest::addColumn<bool>("server");
    QTest::addColumn<QString>("says");
    // OK on the local choice is refused when the local database files are missing.
    QTest::newRow("no local files") << false << "本机没有数据库文件";
    // OK on an empty server database is refused.
    QTest::newRow("empty server database") << true << "是空的";
}

void DatabaseDialogTest::ok_refused_writesNothing()
{
    QFETCH(bool, server);
    QFETCH(QString, says);
    if (server && !TestServer::requested())
        QSKIP("reaches the test server: run as shell_tst_databasedialog_pg");
    Fixture fixture;
    fixture.writeFile(QStringLiteral("velmora.ini"), LocalIni);
    // Created only in the server case, and dropped when the test ends.
    std::optional<ServerDatabase> empty;
    MessageCatcher catcher;
    DatabaseDialog dialog;
    if (server) {
        // Local files exist only in the server case, so the first case has none.
        writeLocalFiles(fixture);
        empty.emplace();
        // An empty password: per the test column's note, the password file's.
        fillServer(&dialog, empty->settings(), {});
    }
    click(&dialog, "OKButton");
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(catcher.texts().size(), 1);
    QVERIFY2(catcher.texts().first().contains(says), qPrintable(catcher.texts().first()));
    // Refused means the settings file is byte-for-byte unchanged.
    QCOMPARE(settingsBytes(), LocalIni);
}

void DatabaseDialogTest::cancel_writesNothing()
{
    Fixture fixture;
    writeLocalFiles(fixture);
    MessageCatcher catcher;
    DatabaseDialog dialog;
    // The SQLite ini starts on local, with Test disabled.
    QVERIFY(child<QRadioButton>(&dialog, "LocalButton")->isChecked());
    QVERIFY(!child<QWidget>(&dialog, "TestButton")->isEnabled());
    ServerSettings server;
    server.host = QStringLiteral("elsewhere");
    server.name = QStringLiteral("other");
    // Typed server details and a password, then Cancel: nothing written and no password kept.
    fillServer(&dialog, server, QStringLiteral("typed"));
    click(&dialog, "CancelButton");
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(catcher.boxes().isEmpty());
    QCOMPARE(settingsBytes(), LocalIni);
    QVERIFY(!ServerPassword::has());
}

void DatabaseDialogTest::ok_server_writesKeysKeepsPasswordInMemory()
{
    REQUIRE_SERVER();
    Fixture fixture;
    writeLocalFiles(fixture);
    fixture.connect(); // a server database holding the files' copy
    // The local ini is written back after connect, so the dialog starts from the local choice.
    fixture.writeFile(QStringLiteral("velmora.ini"), LocalIni);
    const ServerSettings server = TestServer::settings(fixture.serverDatabase());
    const QString password = clusterPassword();

    MessageCatcher catcher;
    DatabaseDialog dialog;
    fillServer(&dialog, server, password);
    click(&dialog, "OKButton");
    QVERIFY2(catcher.boxes().isEmpty(), qPrintable(catcher.texts().join('|')));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(setting("Engine"), QStringLiteral("PostgreSQL"));
    QCOMPARE(setting("Host"), server.host);
    QCOMPARE(setting("Port"), QString::number(server.port));
    QCOMPARE(setting("Name"), server.name);
    QCOMPARE(setting("User"), server.user);
    // The SSL mode the test server's settings give.
    QCOMPARE(setting("SslMode"), QStringLiteral("disable"));
    QCOMPARE(setting("Password"), QStringLiteral("Secret;Pass=1"));
    // The typed password reaches neither the file nor any key.
    QVERIFY(!settingsBytes().contains(password.toUtf8()));
    // It is kept in memory instead.
    QCOMPARE(ServerPassword::value(), password);
}

void DatabaseDialogTest::test_answersClearlyWithoutPassword_data()
{
    QTest::addColumn<bool>("rightPort");
    QTest::addColumn<QString>("password"); // empty: the password file's
    QTest::addColumn<bool>("reached");
    QTest::addColumn<QString>("says");
    QTest::newRow("reached") << true << "" << true << "连接成功";
    QTest::newRow("wrong password") << true << "not-it'; 密码" << false << "密码不对";
    QTest::newRow("nothing on the port") << false << "typed-secret" << false << "无法连接";
}

void DatabaseDialogTest::test_answersClearlyWithoutPassword()
{
    REQUIRE_SERVER();
    QFETCH(bool, rightPort);
    QFETCH(QString, password);
    QFETCH(bool, reached);
    QFETCH(QString, says);
    Fixture fixture;
    writeLocalFiles(fixture);
    ServerDatabase database;
    ServerSettings server = database.settings();
    if (!rightPort)
        server.port = ClosedPort;
    MessageCatcher catcher;
    DatabaseDialog dialog;
    fillServer(&dialog, server, password);
    click(&dialog, "TestButton");
    // Test shows exactly one box.
    QCOMPARE(catcher.boxes().size(), 1);
    const MessageCatcher::Box box = catcher.boxes().first();
    QVERIFY2(box.text.contains(says), qPrintable(box.text));
    // Information when reached, Critical otherwise.
    QCOMPARE(box.icon, reached ? QMessageBox::Information : QMessageBox::Critical);
    if (reached) {
        // A success names the server it reached and says the database is empty.
        QVERIFY2(box.text.contains(server.where()), qPrintable(box.text));
        QVERIFY2(box.text.contains(QStringLiteral("数据库是空的")), qPrintable(box.text));
    } else {
        // The informative text is filled on failure.
        QVERIFY(!box.informativeText.isEmpty()); // the driver's own words below
    }
    if (!password.isEmpty())
        QVERIFY(!(box.text + box.informativeText).contains(password));
    // Test writes nothing and keeps no password.
    QCOMPARE(settingsBytes(), LocalIni);
    QVERIFY(!ServerPassword::has());
}

// A port that takes the connection and never answers, as a server stopped where it stands.
void DatabaseDialogTest::test_silentServer_windowKeepsPainting()
{
    // Only the driver is needed; the silent server is a local socket, not the cluster.
    if (!ServerConnection::driverAvailable())
        QSKIP("no PostgreSQL driver");
    Fixture fixture;
    writeLocalFiles(fixture);
    QTcpServer silent;
    // Listens on a free local port and never answers, so the client's handshake hangs.
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    ServerSettings server;
    server.host = QStringLiteral("127.0.0.1");
    server.port = silent.serverPort();
    server.name = QStringLiteral("books");
    server.user = QStringLiteral("clerk");
    MessageCatcher catcher;
    DatabaseDialog dialog;
    fillServer(&dialog, server, QStringLiteral("typed-secret"));

    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ticks;
    // Each tick records the longest gap since the last; a blocked event loop would leave one long
    // gap.
    connect(&ticks, &QTimer::timeout, [&] {
        longest = qMax(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    clock.start();
    ticks.start(10);
    // Returns only once the Test box was shown.
    click(&dialog, "TestButton");
    ticks.stop();
    // The client gives up after its connect timeout; the window's loop went on meanwhile.
    QVERIFY2(clock.elapsed() >= 1000, qPrintable(QString::number(clock.elapsed())));
    // No gap over 500 ms: the event loop kept running during the wait.
    QVERIFY2(longest <= 500, qPrintable(QString::number(longest)));
    QCOMPARE(catcher.boxes().size(), 1);
    QCOMPARE(catcher.boxes().first().icon, QMessageBox::Critical);
}

void DatabaseDialogTest::copy_fillsEmptyDatabaseOnce()
{
    REQUIRE_SERVER();
    Fixture fixture;
    writeLocalFiles(fixture);
    ServerDatabase empty;
    MessageCatcher catcher;
    DatabaseDialog dialog;
    fillServer(&dialog, empty.settings(), {});

    click(&dialog, "CopyButton");
    QCOMPARE(catcher.boxes().size(), 1);
    QCOMPARE(catcher.boxes().first().icon, QMessageBox::Information);
    // The local files' five tables were copied.
    QVERIFY2(catcher.texts().first().startsWith(QStringLiteral("已复制 5 张表")),
             qPrintable(catcher.texts().first()));
    // Any progress window is gone once the copy ends.
    QVERIFY(!dialog.findChild<QProgressDialog *>() ||
            !dialog.findChild<QProgressDialog *>()->isVisible());
    // The server database now holds five tables.
    QCOMPARE(Connection::test(empty.settings(), {}).tables, 5);

    // A second copy into what is no longer empty is refused, the first left as it was.
    click(&dialog, "CopyButton");
    QCOMPARE(catcher.boxes().size(), 2);
    QCOMPARE(catcher.boxes().last().icon, QMessageBox::Critical);
    QVERIFY2(catcher.texts().last().startsWith(QStringLiteral("没有复制到服务器")),
             qPrintable(catcher.texts().last()));
    // The refused second copy left the five tables unchanged.
    QCOMPARE(Connection::test(empty.settings(), {}).tables, 5);

    // OK now accepts, the database being filled, and writes its name.
    click(&dialog, "OKButton");
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(setting("Name"), empty.name);
}

void DatabaseDialogTest::dataButton_switchesRunningProgram()
{
    REQUIRE_SERVER();
    Fixture fixture;
    writeLocalFiles(fixture);
    // The server's catalogue has an entry more than the local one.
    Fixture::runScript(fixture.path("DATA/BankSQL.MDB"), menuRow("乙"));
    ServerDatabase server;
    ServerCopy(fixture.path("DATA/myDB.mdb"), fixture.path("DATA/BankSQL.MDB"))
        .run(server.settings(), {});
    Fixture::runScript(fixture.path("DATA/BankSQL.MDB"),
                       "DELETE FROM T_Menu WHERE F_BankName = '乙';\n");

    MessageCatcher catcher;
    MainWindow form;
    form.show();
    auto *view = form.findChild<QListWidget *>(QStringLiteral("ListView1"));
    QCOMPARE(names(view), QStringList{"甲"});
    QToolButton *data = form.findChild<QToolButton *>(QStringLiteral("DataButton"));
    QVERIFY(data->isVisible());

    ModalAnswerer answerer;
    // Fills the dialog the data button opens with the server's details and presses OK.
    answerer.then(QStringLiteral("DatabaseDialog"), [&server](QDialog *dialog) {
        fillServer(dialog, server.settings(), {});
        click(dialog, "OKButton");
    });
    QTest::mouseClick(data, Qt::LeftButton);
    // The dialog came up and was answered.
    QVERIFY(answerer.finished());
    QVERIFY2(catcher.boxes().isEmpty(), qPrintable(catcher.texts().join('|')));
    // The catalogue was reloaded from the server.
    QCOMPARE(names(view), QStringList({"甲", "乙"}));
    // Looks up the existing connection without opening it; it now uses the PostgreSQL driver.
    QCOMPARE(QSqlDatabase::database(Connection::catalogueName(), false).driverName(),
             QStringLiteral("QPSQL"));
    QCOMPARE(setting("Engine"), QStringLiteral("PostgreSQL"));
}

VELMORA_WINDOW_TEST_MAIN(DatabaseDialogTest)
#include "tst_databasedialog.moc"
