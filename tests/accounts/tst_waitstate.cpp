#include "accounts/accountlistwindow.h"
#include "accountwindow.h"
#include "fixture.h"
#include "messagecatcher.h"
#include "store/boundquery.h"
#include "store/calldispatcher.h"
#include "store/connection.h"
#include "store/storefault.h"
#include "testmain.h"
#include "testserver.h"
#include "testwidgets.h"
#include "widgets/waitdialog.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <csignal>
#include <cstdio>
#include <unistd.h>

// A save that waits — for a server that has stopped answering, for a peer whose packets are lost,
// for a file another program holds — keeps the window painting, shows that it waits, takes no
// input but 取消, and 取消 ends it with what was typed still in the editor.
namespace {
const char Accounts[] =
    "CREATE TABLE T_MoneyConfig (ID INTEGER PRIMARY KEY AUTOINCREMENT, F_BankCode TEXT, "
    "indexID INTEGER);\n"
    "CREATE TABLE \"帐户_B02\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "户名 TEXT);\n"
    "INSERT INTO \"帐户_B02\" (indexID, 户名) VALUES (1, '甲'), (2, '乙');\n"
    "CREATE TABLE \"帐户明细_B02\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER);\n";
constexpr qint64 LongestGapMs = 100;

// The longest time between two ticks of a 10 ms timer on the window's thread.
class GapMeter
{
public:
    GapMeter()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_clock.start();
        m_timer.start(10);
    }
    qint64 longest()
    {
        stop();
        return m_longest;
    }
    void stop()
    {
        if (!m_timer.isActive())
            return;
        tick();
        m_timer.stop();
    }

private:
    void tick()
    {
        const qint64 now = m_clock.elapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

QLineEdit *editorHolding(const QWidget *form, const QString &text)
{
    for (QLineEdit *line : form->findChildren<QLineEdit *>())
        if (line->objectName().startsWith(QLatin1String("FEdit")) && line->text() == text)
            return line;
    return nullptr;
}

QString storedName(int indexId)
{
    QSqlQuery query = BoundQuery::run(
        Connection::accountsName(),
        {QStringLiteral("SELECT \"户名\" FROM \"帐户_B02\" WHERE \"indexID\" = ?"), {indexId}});
    return query.next() ? query.value(0).toString() : QString();
}

// What the window showed while a save waited, seen from a timer on its own thread.
struct WaitSeen
{
    bool waitShown = false;
    QString waitText;
    bool keyHeldBack = false;
    qint64 longestGapMs = -1;
    qint64 cancelToEndMs = -1;
    qint64 saveMs = -1;
};

// Clicks 保存 on an edited 户名 and, when cancelAfterMs >= 0, 取消 that long after.
WaitSeen saveAndWatch(AccountListWindow *form, QLineEdit *name, int cancelAfterMs)
{
    WaitSeen seen;
    QElapsedTimer cancelClock;
    if (cancelAfterMs >= 0) {
        QTimer::singleShot(cancelAfterMs, [&] {
            auto *wait = qobject_cast<WaitDialog *>(QApplication::activeWindow());
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->objectName() == QLatin1String("WaitDialog") && top->isVisible())
                    wait = qobject_cast<WaitDialog *>(top);
            seen.waitShown = wait != nullptr;
            if (!wait)
                return;
            seen.waitText = wait->findChild<QLabel *>("WaitText")->text();
            QTest::keyClick(name, Qt::Key_X);
            seen.keyHeldBack = name->text() == QStringLiteral("Bing");
            cancelClock.start();
            QTest::mouseClick(wait->findChild<QPushButton *>("CancelWaitButton"), Qt::LeftButton);
        });
    }
    GapMeter meter;
    // While it waits: what the window does with the answer afterwards is another matter.
    const QMetaObject::Connection ended = QObject::connect(
        &CallDispatcher::instance(), &CallDispatcher::waitEnded, [&meter] { meter.stop(); });
    const auto disconnect = qScopeGuard([&ended] { QObject::disconnect(ended); });
    QElapsedTimer saveClock;
    saveClock.start();
    TestWidgets::button(form, "SaveButton")->click();
    seen.saveMs = saveClock.elapsed();
    seen.longestGapMs = meter.longest();
    if (cancelClock.isValid())
        seen.cancelToEndMs = cancelClock.elapsed();
    return seen;
}

// The wait window showed, the window kept painting and took no key, and 取消 ended it in time.
void checkCancelledWait(const WaitSeen &seen, const QString &waitText, qint64 cancelLimitMs)
{
    QVERIFY(seen.waitShown);
    QCOMPARE(seen.waitText, waitText);
    QVERIFY(seen.keyHeldBack);
    QVERIFY2(seen.longestGapMs <= LongestGapMs, qPrintable(QString::number(seen.longestGapMs)));
    QVERIFY2(seen.cancelToEndMs < cancelLimitMs, qPrintable(QString::number(seen.cancelToEndMs)));
}

// 保存 again stores what is still in the editor.
void saveAgainStores(AccountListWindow *form, MessageCatcher &catcher)
{
    catcher.clear();
    TestWidgets::button(form, "SaveButton")->click();
    QVERIFY2(catcher.boxes().isEmpty(), qPrintable(catcher.texts().join('\n')));
    QCOMPARE(storedName(1), QStringLiteral("Bing"));
    form->close();
}

std::unique_ptr<AccountListWindow> openAndType(QLineEdit **name)
{
    auto form = AccountWindow::open("B02");
    TestWidgets::button(form.get(), "ChangButton")->click();
    *name = editorHolding(form.get(), QStringLiteral("甲"));
    if (*name) {
        (*name)->setFocus();
        (*name)->selectAll();
        QTest::keyClicks(*name, QStringLiteral("Bing"));
    }
    return form;
}

bool ciRun()
{
    return qEnvironmentVariable("CI") == QLatin1String("true");
}

// Forwards connections from an address of the test's own network to the test cluster.
class Relay : public QObject
{
public:
    Relay(const QHostAddress &address, quint16 target) : m_target(target)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *in = m_server.nextPendingConnection()) {
                auto *out = new QTcpSocket(in);
                out->connectToHost(QHostAddress::LocalHost, m_target);
                const auto pump = [](QTcpSocket *from, QTcpSocket *to) {
                    connect(from, &QTcpSocket::readyRead, to,
                            [from, to] { to->write(from->readAll()); });
                    connect(from, &QTcpSocket::disconnected, to,
                            [to] { to->disconnectFromHost(); });
                };
                pump(in, out);
                pump(out, in);
                connect(out, &QTcpSocket::connected, in, [in, out] { out->write(in->readAll()); });
                connect(in, &QTcpSocket::disconnected, in, &QObject::deleteLater);
            }
        });
        m_server.listen(address);
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    QTcpServer m_server;
    quint16 m_target;
};

int run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}
} // namespace

class WaitStateTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void busyFile_waitShownAndCancelled();
    void stoppedServer_waitShownCancelledAndSavedLater();
    void droppedPeer_noticedWithin15Seconds();
    void droppedPeerClerk();
    void commitCutOff_nextSaveFindsItStored();
};

void WaitStateTest::initTestCase()
{
    WaitDialog::install();
}

void WaitStateTest::busyFile_waitShownAndCancelled()
{
    if (Fixture::onServer())
        QSKIP("a local file's lock; the server's wait is the other tests'");
    Fixture fixture;
    fixture.writeAccounts(Accounts);
    fixture.connect();
    Connection::setBusyTimeout(30000);
    const auto restore =
        qScopeGuard([] { Connection::setBusyTimeout(Connection::DefaultBusyTimeoutMs); });
    MessageCatcher catcher;
    QLineEdit *name = nullptr;
    auto form = openAndType(&name);
    QVERIFY(name);

    // Another program holds the file.
    {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other-program");
        other.setDatabaseName(fixture.path("DATA/myDB.mdb"));
        QVERIFY(other.open());
        QVERIFY(QSqlQuery(other).exec("BEGIN EXCLUSIVE"));
    }
    const WaitSeen seen = saveAndWatch(form.get(), name, 900);
    {
        QSqlDatabase other = QSqlDatabase::database("other-program", false);
        QSqlQuery(other).exec("ROLLBACK");
        other.close();
    }
    QSqlDatabase::removeDatabase("other-program");

    checkCancelledWait(seen, QStringLiteral("正在等待数据库文件（另一个程序正在使用它）…"), 500);
    QCOMPARE(catcher.texts(), QStringList{StoreFault::cancelledText()});
    QCOMPARE(name->text(), QStringLiteral("Bing"));

    // The file free again, the same values are saved.
    saveAgainStores(form.get(), catcher);
}

void WaitStateTest::stoppedServer_waitShownCancelledAndSavedLater()
{
    if (!Fixture::onServer())
        QSKIP("needs a PostgreSQL server (the _pg run)");
    Fixture fixture;
    fixture.writeAccounts(Accounts);
    fixture.connect();
    MessageCatcher catcher;
    QLineEdit *name = nullptr;
    auto form = openAndType(&name);
    QVERIFY(name);

    // The server process that serves this window stops where it stands.
    QSqlQuery pid = BoundQuery::run(Connection::accountsName(), {"SELECT pg_backend_pid()", {}});
    QVERIFY(pid.next());
    const pid_t backend = pid_t(pid.value(0).toLongLong());
    QVERIFY2(::kill(backend, SIGSTOP) == 0, "cannot stop the server process (not its owner?)");
    const auto resume = qScopeGuard([backend] { ::kill(backend, SIGCONT); });

    const WaitSeen seen = saveAndWatch(form.get(), name, 900);
    checkCancelledWait(seen, QStringLiteral("正在等待数据库服务器…"), 1000);
    // Nothing was committed: the save says it did not happen.
    QCOMPARE(catcher.texts(), QStringList{StoreFault::cancelledText()});
    QCOMPARE(name->text(), QStringLiteral("Bing"));

    // The server goes on; the next save reconnects by itself and checks what the row holds.
    ::kill(backend, SIGCONT);
    saveAgainStores(form.get(), catcher);
}

// The clerk runs as a process of its own in a network namespace the test makes, reaching the
// test cluster through a relay on the namespace's link; then every packet to the relay is
// dropped (a blackhole route), so no kernel answers for the server.
void WaitStateTest::droppedPeer_noticedWithin15Seconds()
{
    if (!Fixture::onServer())
        QSKIP("needs a PostgreSQL server (the _pg run)");
    const auto cannot = [](const QString &why) {
        if (ciRun())
            QFAIL(qPrintable("a peer whose packets are dropped cannot be made: " + why));
        QSKIP(qPrintable("a peer whose packets are dropped cannot be made: " + why));
    };
    if (::geteuid() != 0)
        return cannot("needs root for a network namespace");
    const QString ip = QStandardPaths::findExecutable("ip", {"/usr/sbin", "/sbin", "/usr/bin"});
    if (ip.isEmpty())
        return cannot("the ip command (iproute2) is missing");
    const QString tag = QString::number(::getpid() % 100000);
    const QString ns = "velmora-drop-" + tag;
    const QString outside = "vmo" + tag;
    const QString inside = "vmi" + tag;
    const int net = 1 + ::getpid() % 250;
    const QString outsideAddress = QStringLiteral("10.231.%1.1").arg(net);
    const QString insideAddress = QStringLiteral("10.231.%1.2").arg(net);
    const auto cleanUp = qScopeGuard([&] {
        run(ip, {"link", "del", outside});
        run(ip, {"netns", "del", ns});
    });
    const QList<QStringList> steps = {
        {"netns", "add", ns},
        {"link", "add", outside, "type", "veth", "peer", "name", inside},
        {"link", "set", inside, "netns", ns},
        {"addr", "add", outsideAddress + "/30", "dev", outside},
        {"link", "set", outside, "up"},
        {"netns", "exec", ns, ip, "addr", "add", insideAddress + "/30", "dev", inside},
        {"netns", "exec", ns, ip, "link", "set", inside, "up"},
        {"netns", "exec", ns, ip, "link", "set", "lo", "up"}};
    for (const QStringList &step : steps)
        if (run(ip, step) != 0)
            return cannot("ip " + step.join(' ') + " failed");

    Relay relay(QHostAddress(outsideAddress), quint16(TestServer::settings({}).port));
    QVERIFY(relay.port() != 0);
    // The clerk's password file names any host: it reaches the cluster by the relay's address.
    QTemporaryDir home;
    QFile source(qEnvironmentVariable("PGPASSFILE"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QList<QByteArray> parts = source.readAll().trimmed().split(':');
    QVERIFY(parts.size() >= 5);
    QFile pgpass(home.filePath("pgpass"));
    QVERIFY(pgpass.open(QIODevice::WriteOnly));
    pgpass.write("*:*:*:" + parts.at(3) + ':' + parts.mid(4).join(':') + '\n');
    pgpass.close();
    pgpass.setPermissions(QFile::ReadOwner | QFile::WriteOwner);

    QProcess clerk;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VELMORA_WAIT_CLERK", ip + ' ' + outsideAddress);
    env.insert("VELMORA_TEST_PG_HOST", outsideAddress);
    env.insert("VELMORA_TEST_PG_PORT", QString::number(relay.port()));
    env.insert("VELMORA_TEST_PG_USER", QString::fromUtf8(parts.at(3)));
    env.insert("PGPASSFILE", pgpass.fileName());
    clerk.setProcessEnvironment(env);
    clerk.setProcessChannelMode(QProcess::MergedChannels);
    clerk.start(ip,
                {"netns", "exec", ns, QCoreApplication::applicationFilePath(), "droppedPeerClerk"});
    QVERIFY(clerk.waitForStarted());
    QEventLoop loop;
    connect(&clerk, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(90000, &loop, &QEventLoop::quit);
    loop.exec(); // the relay works meanwhile
    const QString output = QString::fromUtf8(clerk.readAll());
    qInfo("%s", qPrintable(output.section("noticed after", 1, 1)
                               .section('\n', 0, 0)
                               .prepend("the clerk's save: noticed after")));
    // The clerk's own report, whole: a failure's message alone is cut short.
    if (!output.contains("PASS   : WaitStateTest::droppedPeerClerk()"))
        std::fprintf(stderr, "%s\n", qPrintable(output));
    QVERIFY2(clerk.state() == QProcess::NotRunning, "the clerk did not end");
    QVERIFY2(clerk.exitCode() == 0 && output.contains("PASS   : WaitStateTest::droppedPeerClerk()"),
             qPrintable(output));
}

// The clerk's half, inside the namespace; skipped when run otherwise.
void WaitStateTest::droppedPeerClerk()
{
    const QStringList given = qEnvironmentVariable("VELMORA_WAIT_CLERK").split(' ');
    if (given.size() != 2)
        QSKIP("the clerk inside the namespace of droppedPeer_noticedWithin15Seconds");
    Fixture fixture;
    fixture.writeAccounts(Accounts);
    fixture.connect();
    MessageCatcher catcher;
    QLineEdit *name = nullptr;
    auto form = openAndType(&name);
    QVERIFY(name);
    QCOMPARE(storedName(1), QStringLiteral("甲"));

    QCOMPARE(run(given.at(0), {"route", "add", "blackhole", given.at(1) + "/32"}), 0);
    const WaitSeen seen = saveAndWatch(form.get(), name, -1);
    run(given.at(0), {"route", "del", "blackhole", given.at(1) + "/32"});
    std::printf("noticed after %lld ms, longest gap %lld ms\n", seen.saveMs, seen.longestGapMs);
    QVERIFY2(seen.saveMs <= 15000, qPrintable(QString::number(seen.saveMs)));
    QVERIFY2(seen.longestGapMs <= LongestGapMs, qPrintable(QString::number(seen.longestGapMs)));
    QCOMPARE(catcher.texts(), QStringList{StoreFault::connectionLostText()});
    QCOMPARE(name->text(), QStringLiteral("Bing"));
    form->close();
    form.reset();
}

// The server goes on with a commit the clerk gave up waiting for: the save cannot say whether it
// was stored, and the next save finds it was and takes it as its own.
void WaitStateTest::commitCutOff_nextSaveFindsItStored()
{
    if (!Fixture::onServer())
        QSKIP("needs a PostgreSQL server (the _pg run)");
    Fixture fixture;
    fixture.writeAccounts(Accounts);
    fixture.connect();
    // A commit that takes two seconds whatever cancels it.
    for (const char *statement :
         {"CREATE FUNCTION slow_commit() RETURNS trigger AS $$ DECLARE until timestamptz := "
          "clock_timestamp() + interval '2 seconds'; BEGIN WHILE clock_timestamp() < until LOOP "
          "BEGIN PERFORM pg_sleep(0.05); EXCEPTION WHEN query_canceled THEN NULL; END; END "
          "LOOP; RETURN NULL; END $$ LANGUAGE plpgsql",
          "CREATE CONSTRAINT TRIGGER slow_commit AFTER UPDATE ON \"帐户_B02\" DEFERRABLE "
          "INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION slow_commit()"})
        QVERIFY2(QSqlQuery(Connection::open(Connection::accountsName()))
                     .exec(QString::fromUtf8(statement)),
                 statement);
    MessageCatcher catcher;
    QLineEdit *name = nullptr;
    auto form = openAndType(&name);
    QVERIFY(name);

    const WaitSeen seen = saveAndWatch(form.get(), name, 900);
    checkCancelledWait(seen, QStringLiteral("正在等待数据库服务器…"), 1000);
    QCOMPARE(catcher.texts(), QStringList{StoreFault::unknownOutcomeText()});
    QCOMPARE(name->text(), QStringLiteral("Bing"));
    // The server finishes the commit after the clerk stopped waiting for it.
    QTRY_COMPARE_WITH_TIMEOUT(storedName(1), QStringLiteral("Bing"), 10000);

    // Without the look first this would be another clerk's change of the same field.
    saveAgainStores(form.get(), catcher);
}

VELMORA_WINDOW_TEST_MAIN(WaitStateTest)

#include "tst_waitstate.moc"
