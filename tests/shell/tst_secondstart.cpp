/*
 * Checks that only one copy of the program runs at a time: an InstanceGuard lock and an
 * InstanceMessenger socket in XDG_RUNTIME_DIR let a second start ask the first copy to come
 * forward and then exit with code 0. init gives each test a fresh private runtime folder. The
 * in-process guard and messenger and every child process share that folder through qputenv and
 * isolated(). The window tests run a copied program inside an XSession, drive it with xdotool, and
 * skip when no session can be started. Every test skips when VELMORA_TEST_BIN is unset.
 */
#include "shell/instanceguard.h"
#include "shell/instancemessenger.h"
#include "xsession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {
// A portable copy of the built program and its data, so that a test never writes the build's.
bool copyProgram(const QString &dir)
{
    // The folder of the built binary is also where the data files below are read from.
    const QString program = qEnvironmentVariable("VELMORA_TEST_BIN");
    const QString from = QFileInfo(program).absolutePath();
    // DATA and Config are made first so that the file copies below have a place to go. Any failed
    // copy or mkpath returns false, which the callers turn into a QVERIFY failure.
    if (!QFile::copy(program, dir + "/velmora") || !QDir().mkpath(dir + "/DATA") ||
        !QDir().mkpath(dir + "/Config"))
        return false;
    for (const char *name : {"DATA/myDB.mdb", "DATA/BankSQL.MDB", "velmora.ini"}) {
        if (!QFile::copy(from + '/' + name, dir + '/' + name))
            return false;
    }
    return true;
}

// Takes the environment by value and returns the changed copy. Home and runtime point at the same
// folder, so a child finds the lock and socket the test made, and its settings land under
// home/config, where the last test looks for windows.ini.
QProcessEnvironment isolated(QProcessEnvironment environment, const QString &home)
{
    environment.insert("HOME", home);
    environment.insert("XDG_RUNTIME_DIR", home);
    environment.insert("XDG_CONFIG_HOME", home + "/config");
    environment.insert("XDG_DATA_HOME", home + "/data");
    return environment;
}
} // namespace

class SecondStartTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void listen_replacesStaleSocket();
    void secondStart_asksFirstCopy();
    void secondStart_bringsMinimisedWindowToFront();
    void windowClosed_programEndsLettingGoOfLocksAndSocket();

private:
    // A unique_ptr, so that each init replaces the folder and the previous test's lock and socket
    // go with it.
    std::unique_ptr<QTemporaryDir> m_runtime;
};

void SecondStartTest::init()
{
    if (qEnvironmentVariableIsEmpty("VELMORA_TEST_BIN"))
        QSKIP("VELMORA_TEST_BIN not set");
    m_runtime = std::make_unique<QTemporaryDir>();
    // Owner-only access, the mode the XDG base directory rules require of a runtime directory.
    QFile::setPermissions(m_runtime->path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Set in this process too, so that the guard and messenger made in a test resolve their paths
    // into the same folder the children get.
    qputenv("XDG_RUNTIME_DIR", m_runtime->path().toLocal8Bit());
}

void SecondStartTest::listen_replacesStaleSocket()
{
    // The stale file below only shows anything if the socket sits in the folder the guard locks.
    QCOMPARE(QFileInfo(InstanceMessenger::socketPath()).path(),
             QFileInfo(InstanceGuard::lockPath()).path());
    QFile stale(InstanceMessenger::socketPath()); // left by a copy that crashed
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();
    InstanceGuard guard;
    // The lock is taken before listening, as a crashed copy's successor would do; listen must then
    // succeed even though a file already holds the socket path.
    QVERIFY(guard.acquire());
    InstanceMessenger messenger;
    QVERIFY(messenger.listen());
}

void SecondStartTest::secondStart_asksFirstCopy()
{
    InstanceGuard guard;
    QVERIFY(guard.acquire());
    InstanceMessenger messenger;
    QVERIFY(messenger.listen());
    // The spy exists before the second copy starts, so the request cannot arrive unrecorded.
    QSignalSpy front(&messenger, &InstanceMessenger::frontRequested);

    QProcess second;
    second.setProcessEnvironment(
        isolated(QProcessEnvironment::systemEnvironment(), m_runtime->path()));
    second.start(qEnvironmentVariable("VELMORA_TEST_BIN"), {});
    // Waiting on the spy first runs the event loop, so the messenger can accept the connection.
    // waitForFinished blocks without serving events, so waiting on it first could leave the second
    // copy waiting for an answer.
    QVERIFY(front.wait(10000));
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    // One start gives exactly one request.
    QCOMPARE(front.size(), 1);
}

void SecondStartTest::secondStart_bringsMinimisedWindowToFront()
{
    XSession session;
    if (const QString why = session.start(); !why.isEmpty())
        QSKIP(qPrintable(why));
    QTemporaryDir program;
    // The copied program and its DATA files are used so that the lock the program writes beside
    // its data never touches the build folder.
    QVERIFY(copyProgram(program.path()));
    const QProcessEnvironment environment = isolated(session.environment(), m_runtime->path());

    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(program.path() + "/velmora", {});
    QVERIFY(first.waitForStarted());
    // Kills the first copy on any early return from a failed check, so no window outlives the
    // test.
    auto cleanUp = qScopeGuard([&first] {
        first.kill();
        first.waitForFinished();
    });
    const QString pid = QString::number(first.processId());
    // --sync waits up to 30000 ms for a visible window of this pid. A newline in the result means
    // several windows matched, which the next check rejects.
    const QString window = session.run(
        "xdotool", {"search", "--sync", "--onlyvisible", "--pid", pid, "--name", "Velmora"}, 30000);
    QVERIFY2(!window.isEmpty() && !window.contains('\n'), qPrintable(window));
    session.run("xdotool", {"windowminimize", "--sync", window});
    // Lists the ids of this pid's visible windows, one per line.
    auto visible = [&] {
        return session.run("xdotool", {"search", "--onlyvisible", "--pid", pid}).split('\n');
    };
    // Confirms that the minimise took effect before the second start is tried.
    QVERIFY(!visible().contains(window));

    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(program.path() + "/velmora", {});
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitCode(), 0);

    QElapsedTimer clock;
    clock.start();
    // Polls every 100 ms for up to 10 s until the window is both active and visible. The checks
    // after the loop repeat the two tests separately, so a failure says which one did not hold.
    while (clock.elapsed() < 10000 &&
           (session.run("xdotool", {"getactivewindow"}) != window || !visible().contains(window)))
        QThread::msleep(100);
    QVERIFY(visible().contains(window));
    QCOMPARE(session.run("xdotool", {"getactivewindow"}), window);
    // The first copy is still the one running; the second only handed it the request.
    QCOMPARE(first.state(), QProcess::Running);
}

// The program ends without taking its widgets apart; what must outlive it is still settled.
void SecondStartTest::windowClosed_programEndsLettingGoOfLocksAndSocket()
{
    XSession session;
    if (const QString why = session.start(); !why.isEmpty())
        QSKIP(qPrintable(why));
    QTemporaryDir program;
    QVERIFY(copyProgram(program.path()));
    QProcess first;
    first.setProcessEnvironment(isolated(session.environment(), m_runtime->path()));
    first.start(program.path() + "/velmora", {});
    QVERIFY(first.waitForStarted());
    auto cleanUp = qScopeGuard([&first] {
        first.kill();
        first.waitForFinished();
    });
    const QString window = session.run("xdotool",
                                       {"search", "--sync", "--onlyvisible", "--pid",
                                        QString::number(first.processId()), "--name", "Velmora"},
                                       30000);
    QVERIFY2(!window.isEmpty() && !window.contains('\n'), qPrintable(window));
    // The guard's lock, the socket and the lock the program keeps in its DATA folder all have to
    // exist while the window is open and be gone after a normal exit.
    const QStringList held{InstanceGuard::lockPath(), InstanceMessenger::socketPath(),
                           program.path() + "/DATA/velmora.lock"};
    for (const QString &path : held)
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));

    // The window is activated first so that alt+F4 reaches it and not whatever else has focus.
    session.run("xdotool", {"windowactivate", "--sync", window, "key", "alt+F4"});
    QVERIFY(first.waitForFinished(10000));
    QCOMPARE(first.exitStatus(), QProcess::NormalExit);
    QCOMPARE(first.exitCode(), 0);
    for (const QString &path : held)
        QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
    // The window positions were still written on the way out, under the XDG_CONFIG_HOME that
    // isolated() set.
    QVERIFY(QFileInfo::exists(m_runtime->path() + "/config/io.github.velmora.Velmora/windows.ini"));
}

QTEST_GUILESS_MAIN(SecondStartTest)
#include "tst_secondstart.moc"
