/*
 * Tests a start whose velmora.ini chooses a PostgreSQL server, driving MainWindow in process. For
 * an unreachable server, one Critical box is shown, and the button MessageCatcher presses decides
 * what follows: Apply switches to local SQLite files, Close quits and Open opens the database
 * dialog. Fixture writes the files, ModalAnswerer answers named dialogs in the order they were
 * queued, and setting() reads back what the program saved. The password test needs the real test
 * cluster and PGPASSFILE.
 */
#include "fixture.h"
#include "messagecatcher.h"
#include "modalanswerer.h"
#include "shell/mainwindow.h"
#include "store/connection.h"
#include "store/connectionstring.h"
#include "store/inifile.h"
#include "store/paths.h"
#include "store/serverpassword.h"
#include "testmain.h"
#include "testschema.h"
#include "testserver.h"
#include "widgets/messages.h"

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QInputDialog>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// A start with velmora.ini choosing a server: no local files needed, a password asked for when
// the server wants one, and a way on when the server cannot be reached. The password case
// reaches the test cluster: run as shell_tst_serverstart_pg.
namespace {
// The same tables as the local files, plus one last-bank row whose name the tests expect on
// LastUseButton after a start on local files.
const QString Catalogue = QString::fromUtf8(TestSchema::LastBank) + TestSchema::Menu +
                          "INSERT INTO T_LastBank VALUES ('甲', 'A01');\n";

// Lines end in CRLF. ClosedPort gives a refused connection, while the password test passes 0 and
// relies on fixture.connect() to name its server database.
QString serverIni(int port)
{
    return QStringLiteral("[Database]\r\nPassword=Secret\r\nEngine=PostgreSQL\r\nHost=127.0.0.1\r\n"
                          "Port=%1\r\nName=books\r\nUser=clerk\r\nSslMode=disable\r\n")
        .arg(port);
}

// Nothing listens on it: a connection there is refused at once.
constexpr int ClosedPort = 1;

QString setting(const QString &key)
{
    // Reads the settings file the program uses, so the checks see what the program wrote rather
    // than what the fixture wrote.
    return IniFile(Paths::settingsFile()).value(QStringLiteral("Database"), key);
}

QString catalogueDriver()
{
    // The connection is not opened, so an unreachable server cannot stall the check; only the
    // driver chosen for the catalogue is read.
    return QSqlDatabase::database(Connection::catalogueName(), false).driverName();
}

// Runs the program's event loop until something quits it; how long that took.
qint64 runUntilQuit()
{
    // If nothing quits the loop first, the watchdog ends it after 5000 ms. Callers compare the
    // result with 4000 to tell a quit by the program from one by the watchdog.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, qApp, &QCoreApplication::quit);
    watchdog.start(5000);
    QElapsedTimer clock;
    clock.start();
    QApplication::exec();
    return clock.elapsed();
}
} // namespace

class ServerStartTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void unreachable_localFiles_switchesAndStarts();
    void unreachable_quit_endsWithoutMore();
    void unreachable_settings_opensDialog();
    void password_askedUntilRightWithoutLocalFiles();

private:
    void writeFiles(Fixture &fixture, int port);

    QTemporaryDir m_home;
};

void ServerStartTest::init()
{
    // The remembered password is static; without clearing it, one test's answer would carry into
    // the next.
    ServerPassword::clear();
    Messages::setApplicationTitle(QStringLiteral("标题"));
    // m_home lives as long as the test object, so all tests share one config folder; each test
    // writes its own velmora.ini.
    qputenv("XDG_CONFIG_HOME", m_home.path().toLocal8Bit());
}

void ServerStartTest::writeFiles(Fixture &fixture, int port)
{
    fixture.writeCatalogue(Catalogue);
    fixture.writeAccounts(TestSchema::MoneyConfig);
    fixture.writeFile(QStringLiteral("velmora.ini"), serverIni(port).toUtf8());
}

void ServerStartTest::unreachable_localFiles_switchesAndStarts()
{
    Fixture fixture;
    writeFiles(fixture, ClosedPort);
    // Apply is the button that switches to local files.
    MessageCatcher catcher(QMessageBox::Apply);
    MainWindow form;
    QCOMPARE(catcher.boxes().size(), 1);
    const MessageCatcher::Box box = catcher.boxes().first();
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY2(box.text.startsWith(QStringLiteral("无法连接数据库服务器 127.0.0.1:")),
             qPrintable(box.text));
    QVERIFY2(box.text.contains(QStringLiteral("改用本机的数据库文件")), qPrintable(box.text));
    QVERIFY(!box.informativeText.isEmpty());
    // The engine becomes SQLite while the server's settings stay, as the next two checks show.
    QCOMPARE(setting("Engine"), QStringLiteral("SQLite"));
    QCOMPARE(setting("Name"), QStringLiteral("books")); // kept for a switch back
    QCOMPARE(setting("Password"), QStringLiteral("Secret"));
    QCOMPARE(catalogueDriver(), QStringLiteral("QSQLITE"));
    // The files' last bank: the start went on on them.
    QCOMPARE(form.findChild<QToolButton *>("LastUseButton")->text(), QStringLiteral("甲"));
}

void ServerStartTest::unreachable_quit_endsWithoutMore()
{
    Fixture fixture;
    writeFiles(fixture, ClosedPort);
    // Close is the button that ends the program.
    MessageCatcher catcher(QMessageBox::Close);
    MainWindow form;
    form.showMaximized();
    // Under 4000 ms means the program quit by itself, well before the 5000 ms watchdog.
    QVERIFY(runUntilQuit() < 4000);
    QCOMPARE(catcher.boxes().size(), 1); // nothing read from the server it could not reach
    // Quitting leaves the saved engine as it was.
    QCOMPARE(setting("Engine"), QStringLiteral("PostgreSQL"));
}

void ServerStartTest::unreachable_settings_opensDialog()
{
    Fixture fixture;
    writeFiles(fixture, ClosedPort);
    // Open leads to the database dialog, which the answerer turns to local files by clicking
    // LocalButton, then OKButton.
    MessageCatcher catcher(QMessageBox::Open);
    ModalAnswerer answerer;
    answerer.then(QStringLiteral("DatabaseDialog"), [](QDialog *dialog) {
        QTest::mouseClick(dialog->findChild<QAbstractButton *>("LocalButton"), Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QAbstractButton *>("OKButton"), Qt::LeftButton);
    });
    MainWindow form;
    // finished() is true only if the queued dialog was actually shown and answered.
    QVERIFY(answerer.finished());
    QCOMPARE(catcher.boxes().size(), 1);
    QCOMPARE(setting("Engine"), QStringLiteral("SQLite"));
    QCOMPARE(catalogueDriver(), QStringLiteral("QSQLITE"));
    QCOMPARE(form.findChild<QToolButton *>("LastUseButton")->text(), QStringLiteral("甲"));
}

void ServerStartTest::password_askedUntilRightWithoutLocalFiles()
{
    if (!TestServer::requested())
        QSKIP("reaches the test server: run as shell_tst_serverstart_pg");
    Fixture fixture;
    writeFiles(fixture, 0);
    fixture.connect(); // copies the files to a server database; velmora.ini names it
    QFile passwords(qEnvironmentVariable("PGPASSFILE"));
    QVERIFY(passwords.open(QIODevice::ReadOnly));
    // A pgpass line is host:port:database:user:password, and section(':', 4) takes everything from
    // the fifth field on, so a password containing ':' stays whole.
    const QString password =
        QString::fromUtf8(passwords.readLine()).trimmed().section(QLatin1Char(':'), 4);
    // Without DATA there are no local files to fall back on, so the start must succeed on the
    // server.
    QVERIFY(QDir(fixture.path("DATA")).removeRecursively());
    // A client without a password file: the server's question goes to the user.
    const QByteArray passwordFile = qgetenv("PGPASSFILE");
    // Points at a file that does not exist so the client finds no stored password. The scope guard
    // puts the real path back for later tests even if a check fails.
    qputenv("PGPASSFILE", fixture.path("no-such-pgpass").toLocal8Bit());
    const auto restore = qScopeGuard([&passwordFile] { qputenv("PGPASSFILE", passwordFile); });

    QStringList labels;
    // Builds one handler per queued answer. It records the prompt as "label|echo mode", so both
    // can be checked, then types the given text. labels is captured by reference and typed by
    // value, because the handler runs after this call returns.
    const auto typing = [&labels](const QString &typed) {
        return [&labels, typed](QDialog *dialog) {
            auto *input = qobject_cast<QInputDialog *>(dialog);
            labels << input->labelText() + QLatin1Char('|') +
                          QString::number(input->textEchoMode());
            input->setTextValue(typed);
            input->accept();
        };
    };
    ModalAnswerer answerer;
    // Answers are used in order: the first prompt gets a wrong password, the second the right one.
    answerer.then(QStringLiteral("ServerPasswordDialog"), typing(QStringLiteral("wrong")));
    answerer.then(QStringLiteral("ServerPasswordDialog"), typing(password));
    MessageCatcher catcher;
    MainWindow form;
    form.show();
    QVERIFY(answerer.finished());
    QVERIFY2(answerer.unexpected.isEmpty(), qPrintable(answerer.unexpected.join('|')));
    QVERIFY2(catcher.boxes().isEmpty(), qPrintable(catcher.texts().join('|')));
    // Exactly two prompts: the wrong answer is asked again once, and the right one ends the
    // asking.
    QCOMPARE(labels.size(), 2);
    QVERIFY2(labels.at(0).startsWith(QStringLiteral("请输入用户")), qPrintable(labels.at(0)));
    QVERIFY2(labels.at(1).startsWith(QStringLiteral("密码不对")), qPrintable(labels.at(1)));
    // The retry prompt hides what is typed.
    QVERIFY(labels.at(1).endsWith(QStringLiteral("|%1").arg(int(QLineEdit::Password))));
    QCOMPARE(ServerPassword::value(), password);
    QCOMPARE(catalogueDriver(), QStringLiteral("QPSQL"));
    // On the server the shared T_LastBank is nobody's own.
    QCOMPARE(form.findChild<QToolButton *>("LastUseButton")->text(), QStringLiteral("最近使用"));
    // The typed password is kept only in memory, never in velmora.ini.
    QVERIFY(!IniFile(Paths::settingsFile()).value("Database", "Password").contains(password));
}

VELMORA_WINDOW_TEST_MAIN(ServerStartTest)
#include "tst_serverstart.moc"
