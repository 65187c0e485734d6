/*
 * Tests a start of MainWindow on local files built by Fixture. It covers the LastUseButton caption
 * taken from T_LastBank, the boxes shown for missing or damaged files, the program ending when the
 * accounts file is absent, the connection strings built from velmora.ini, and the form of error
 * box text. MessageCatcher records boxes without running them. BoxCloser lets real boxes run their
 * own event loops, so the order of quitting and boxes can be seen. The last two tests use
 * InstanceGuard in process and need a private XDG_RUNTIME_DIR.
 */
#include "fixture.h"
#include "messagecatcher.h"
#include "shell/instanceguard.h"
#include "shell/mainwindow.h"
#include "store/connection.h"
#include "store/connectionstring.h"
#include "testmain.h"
#include "testpicture.h"
#include "testschema.h"
#include "widgets/messages.h"
#include "widgets/velmoraapplication.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {
// Table definitions only; tests append INSERT lines to add rows.
const QString Catalogue = QString::fromUtf8(TestSchema::LastBank) + TestSchema::Menu;
const char *const Accounts = TestSchema::MoneyConfig;
// The exact box texts the program shows, compared whole.
const QString DatabaseError = QStringLiteral("糟糕！数据库异常！请检查数据完整！");
const QString NoAccounts = QStringLiteral("找不到数据库文件，请检查文件完整！");

QString pictureLiteral()
{
    // A dark cyan bitmap written as an SQL blob literal, so T_Menu rows carry a real picture in
    // F_Image.
    return TestPicture::blob(TestPicture::bmp(Qt::darkCyan));
}

// Closes each real message box from inside its own event loop, as a user would.
class BoxCloser : public QObject
{
public:
    // Every 20 ms, if the active modal widget is a message box, its text is recorded and it is
    // closed with Ok. Timers fire in nested loops too, so this runs inside the box's own exec.
    BoxCloser()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                texts << box->text();
                box->done(QMessageBox::Ok);
            }
        });
        m_timer.start(20);
    }
    QStringList texts;

private:
    QTimer m_timer;
};
} // namespace

class StartupTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void errorBoxText_appendsFullStop_data();
    void errorBoxText_appendsFullStop();
    void uncaughtError_isShownAndLoopGoesOn();
    void mainForm_lastUseButtonFromLastBank_data();
    void mainForm_lastUseButtonFromLastBank();
    void mainForm_unreadableCatalogue_showsDatabaseError();
    void mainForm_missingAccountsDatabase_warnsShowsOnceAndEnds();
    void mainForm_missingAccountsDatabase_endsAfterRealBoxes_data();
    void mainForm_missingAccountsDatabase_endsAfterRealBoxes();
    void mainForm_damagedCatalogue_startsAndTells_data();
    void mainForm_damagedCatalogue_startsAndTells();
    void mainForm_createsConfigFolderAndConnectionStrings();
    void secondInstance_exitsAtOnce();
    void staleLock_doesNotBlock();
};

void StartupTest::init()
{
    Messages::setApplicationTitle(QStringLiteral("标题"));
}

void StartupTest::errorBoxText_appendsFullStop_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // A sentence's own mark is never doubled.
    QTest::newRow("full-width exclamation") << "数据异常！"
                                            << "数据异常！";
    QTest::newRow("ideographic full stop") << "未做任何改动。"
                                           << "未做任何改动。";
    QTest::newRow("question") << "还要继续吗？"
                              << "还要继续吗？";
    // A closing bracket, a letter or a digit at the end gets "." added; "！", "。", "？", "." and ","
    // are kept as they are, and an empty text stays empty.
    QTest::newRow("closing bracket") << "缺少表（帐户_B07）"
                                     << "缺少表（帐户_B07）.";
    QTest::newRow("letter") << "abc"
                            << "abc.";
    QTest::newRow("full stop") << "done."
                               << "done.";
    QTest::newRow("comma sorts before") << "a,"
                                        << "a,";
    QTest::newRow("digit sorts after") << "code 7"
                                       << "code 7.";
    QTest::newRow("empty") << ""
                           << "";
}

void StartupTest::errorBoxText_appendsFullStop()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(VelmoraApplication::errorBoxText(text), shown);
}

void StartupTest::uncaughtError_isShownAndLoopGoesOn()
{
    MessageCatcher catcher;
    QWidget window;
    window.setObjectName("Owner");
    QPushButton button(&window);
    // An error raised inside a click handler, not caught by the test's code.
    connect(&button, &QPushButton::clicked, [] { Messages::raiseMissingParameter(); });
    window.show();
    // The window is made active so the box takes it as owner, which the ownerName check confirms.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(catcher.boxes().size(), 1);
    const MessageCatcher::Box box = catcher.boxes().first();
    QCOMPARE(box.text, QStringLiteral("糟糕！数据库查询错误：缺少必要参数，请确保数据库完整性！"));
    QCOMPARE(box.caption, QStringLiteral("标题"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.ownerName, QStringLiteral("Owner"));

    // A second click gives a second box: the handler is still connected and the window still open.
    QTest::mouseClick(&button, Qt::LeftButton); // the window still works
    QCOMPARE(catcher.boxes().size(), 2);
    QVERIFY(window.isVisible());
}

void StartupTest::mainForm_lastUseButtonFromLastBank_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("caption");
    // With no rows the default caption stays. Only the first row counts, and the doubled quote in
    // 'O''Brien' is the SQL escape for one quote.
    QTest::newRow("empty") << ""
                           << "最近使用";
    QTest::newRow("one row") << "INSERT INTO T_LastBank VALUES('青禾银行','B01');\n"
                             << "青禾银行";
    QTest::newRow("first of two") << "INSERT INTO T_LastBank VALUES('O''Brien','B01');\n"
                                     "INSERT INTO T_LastBank VALUES('乙','B02');\n"
                                  << "O'Brien";
}

void StartupTest::mainForm_lastUseButtonFromLastBank()
{
    QFETCH(QString, rows);
    QFETCH(QString, caption);
    Fixture fixture;
    fixture.writeCatalogue(Catalogue + rows);
    fixture.writeAccounts(Accounts);
    MessageCatcher catcher;
    MainWindow form;
    QVERIFY2(catcher.boxes().isEmpty(), qPrintable(catcher.texts().join('|')));
    auto *button = form.findChild<QToolButton *>("LastUseButton");
    QVERIFY(button);
    QCOMPARE(button->text(), caption);
    // The form starts on category 1.
    QCOMPARE(form.currentCategory(), 1);
}

void StartupTest::mainForm_unreadableCatalogue_showsDatabaseError()
{
    Fixture fixture;
    fixture.writeAccounts(Accounts);
    // A catalogue without T_LastBank gives one database box with caption 警告, and the button keeps
    // its default caption.
    fixture.writeCatalogue("CREATE TABLE Other (x);\n"); // no T_LastBank
    MessageCatcher catcher;
    MainWindow form;
    QCOMPARE(catcher.texts(), QStringList{"糟糕！数据库异常！请检查数据完整！"});
    QCOMPARE(catcher.boxes().first().caption, QStringLiteral("警告"));
    QCOMPARE(form.findChild<QToolButton *>("LastUseButton")->text(), QStringLiteral("最近使用"));
}

void StartupTest::mainForm_missingAccountsDatabase_warnsShowsOnceAndEnds()
{
    Fixture fixture;
    // No accounts file is written, so the start has to warn and end.
    fixture.writeCatalogue(Catalogue);
    MessageCatcher catcher;
    MainWindow form;
    QCOMPARE(catcher.texts().first(), QStringLiteral("找不到数据库文件，请检查文件完整！"));
    QCOMPARE(catcher.boxes().first().caption, QStringLiteral("警告"));
    QCOMPARE(catcher.boxes().first().ownerName, QStringLiteral("MainForm"));
    // The warning comes from the constructor, before the form is ever shown.
    QVERIFY(!form.isVisible());

    bool shownBeforeQuit = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, qApp, &QCoreApplication::quit);
    // The watchdog ends the loop after 5000 ms if the program does not. The form must still show
    // once before the quit the program posted takes effect.
    watchdog.start(5000);
    form.showMaximized();
    shownBeforeQuit = form.isVisible();
    QElapsedTimer clock;
    clock.start();
    QApplication::exec();
    QVERIFY(shownBeforeQuit);
    QVERIFY2(clock.elapsed() < 4000, "the posted quit did not end the event loop");
    // The program does not create the accounts file it could not find.
    QVERIFY(!QFile::exists(fixture.path("DATA/myDB.mdb")));
}

void StartupTest::mainForm_missingAccountsDatabase_endsAfterRealBoxes_data()
{
    // An empty catalogue means no catalogue file is written at all.
    QTest::addColumn<QString>("catalogue"); // empty: no catalogue file
    QTest::addColumn<bool>("dataFolder");
    QTest::newRow("catalogue missing") << "" << true;
    QTest::newRow("last-bank table dropped") << "CREATE TABLE T_Menu (F_TYPE INTEGER, F_BankName "
                                                "TEXT, F_BankSQL TEXT, F_Image BLOB);\n"
                                             << true;
    QTest::newRow("DATA missing") << "" << false;
}

void StartupTest::mainForm_missingAccountsDatabase_endsAfterRealBoxes()
{
    QFETCH(QString, catalogue);
    QFETCH(bool, dataFolder);
    Fixture fixture;
    if (!catalogue.isEmpty())
        fixture.writeCatalogue(catalogue);
    if (!dataFolder)
        QVERIFY(QDir(fixture.path("DATA")).removeRecursively());
    // Real boxes are needed here: MessageCatcher would not run their loops, and the order of boxes
    // against the quit would go unseen.
    BoxCloser closer;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, qApp, &QCoreApplication::quit);

    MainWindow form;
    form.showMaximized();
    // Started after the constructor, so only the time from exec on counts against the 4000 ms
    // check.
    watchdog.start(5000);
    QElapsedTimer clock;
    clock.start();
    QApplication::exec();
    QVERIFY2(clock.elapsed() < 4000, "the program stayed open without its accounts database");
    // value() returns an empty string past the end, so a missing box fails the comparison instead
    // of reading out of range.
    QCOMPARE(closer.texts.value(0), NoAccounts);
    QCOMPARE(closer.texts.value(1), DatabaseError); // its loop ran after the quit was asked for
}

void StartupTest::mainForm_damagedCatalogue_startsAndTells_data()
{
    const QString lastBank = "CREATE TABLE T_LastBank (F_BankName TEXT, F_BankCode TEXT);\n"
                             "INSERT INTO T_LastBank VALUES ('青禾银行', 'B01');\n";
    const QStringList menuColumns{"F_TYPE INTEGER", "F_BankName TEXT", "F_BankSQL TEXT",
                                  "F_Image BLOB"};
    const QStringList menuValues{"1", "'青禾银行'", "'SELECT 1'", pictureLiteral()};
    // Builds T_Menu with one column and its value dropped by index, or all four kept for -1;
    // menu(2), for example, drops F_BankSQL and 'SELECT 1'.
    auto menu = [&](int without) {
        QStringList columns = menuColumns;
        QStringList values = menuValues;
        if (without >= 0) {
            columns.removeAt(without);
            values.removeAt(without);
        }
        return "CREATE TABLE T_Menu (" + columns.join(',') + ");\nINSERT INTO T_Menu VALUES (" +
               values.join(',') + ");\n";
    };

    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("no last-bank table") << menu(-1) << "最近使用" << QStringList{DatabaseError};
    QTest::newRow("last bank without F_BankName")
        << menu(-1) + "CREATE TABLE T_LastBank (F_BankCode TEXT);\n"
                      "INSERT INTO T_LastBank VALUES ('B01');\n"
        << "最近使用" << QStringList{DatabaseError};
    QTest::newRow("last bank without F_BankCode")
        << menu(-1) + "CREATE TABLE T_LastBank (F_BankName TEXT);\n"
                      "INSERT INTO T_LastBank VALUES ('青禾银行');\n"
        << "最近使用" << QStringList{DatabaseError}; // the code is read with the name
    const QStringList tellsAtLoad{DatabaseError};
    // Indexed by the dropped column: only dropping F_BankSQL (index 2) shows no box at load; the
    // other three show the database error. T_LastBank is whole in these rows, so the caption is
    // always its bank name.
    const QList<QStringList> menuTexts{tellsAtLoad, tellsAtLoad, {}, tellsAtLoad};
    // Rows are named from the column's first word, such as "menu without F_Image".
    for (int without = 0; without < menuColumns.size(); ++without)
        QTest::addRow("menu without %s", qPrintable(menuColumns.at(without).section(' ', 0, 0)))
            << lastBank + menu(without) << "青禾银行" << menuTexts.at(without);
}

void StartupTest::mainForm_damagedCatalogue_startsAndTells()
{
    QFETCH(QString, catalogue);
    QFETCH(QString, caption);
    QFETCH(QStringList, texts);
    Fixture fixture;
    fixture.writeAccounts(Accounts);
    fixture.writeCatalogue(catalogue);
    MessageCatcher catcher;
    MainWindow form;
    form.show();
    QCOMPARE(catcher.texts(), texts);
    QCOMPARE(form.findChild<QToolButton *>("LastUseButton")->text(), caption);
}

void StartupTest::mainForm_createsConfigFolderAndConnectionStrings()
{
    Fixture fixture;
    fixture.writeCatalogue(Catalogue);
    fixture.writeAccounts(Accounts);
    // A password containing ';' is written into both connection strings unchanged, as the expected
    // strings below show.
    fixture.writeFile("velmora.ini", "[Database]\r\nPassword=Secret;Pass=1\r\n");
    MessageCatcher catcher;
    MainWindow form;
    QVERIFY(QDir(fixture.path("Config")).exists());
    // fixture.dir() is expected to end in a separator, because "DATA\\" follows it directly. The
    // file names in the string are fixed and do not follow the case of the files on disk.
    QCOMPARE(Connection::connectionString(Connection::accountsName()),
             "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + fixture.dir() +
                 "DATA\\mydb.MDB;Persist Security Info=False;Jet OLEDB:Database "
                 "Password=Secret;Pass=1");
    QCOMPARE(Connection::connectionString(Connection::catalogueName()),
             "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + fixture.dir() +
                 "DATA\\BankSQL.MDB;Persist Security Info=False;Jet OLEDB:Database "
                 "Password=Secret;Pass=1");
}

void StartupTest::secondInstance_exitsAtOnce()
{
    const QString program = qEnvironmentVariable("VELMORA_TEST_BIN");
    if (program.isEmpty())
        QSKIP("VELMORA_TEST_BIN not set");
    QTemporaryDir runtime;
    // Set before the guard is acquired. The child is started without its own environment, so it
    // inherits this one, finds the lock held, and must exit at once with code 0.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    InstanceGuard first;
    QVERIFY(first.acquire());

    QProcess second;
    second.start(program, {});
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
}

void StartupTest::staleLock_doesNotBlock()
{
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    {
        // A lock left by a process that no longer runs.
        QProcess dead;
        // "true" exits at once, so after waitForFinished its pid belongs to a process that no
        // longer runs.
        dead.start("true");
        QVERIFY(dead.waitForStarted());
        const qint64 pid = dead.processId();
        QVERIFY(dead.waitForFinished());
        QFile lock(InstanceGuard::lockPath());
        QVERIFY(lock.open(QIODevice::WriteOnly));
        // The lock records the pid, a name and this host on separate lines, so the guard can see
        // that the owner on this machine is gone.
        lock.write(QByteArray::number(pid) + "\nvelmora\n" + QSysInfo::machineHostName().toUtf8() +
                   "\n");
    }
    InstanceGuard guard;
    // The stale lock is taken over. A second guard in the same process is then refused, which
    // shows the lock is really held again.
    QVERIFY(guard.acquire());
    InstanceGuard other;
    QVERIFY(!other.acquire());
}

VELMORA_WINDOW_TEST_MAIN(StartupTest)
#include "tst_startup.moc"
