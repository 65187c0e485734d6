#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <cstdio>
#include <functional>

// Kills a writer at random moments to show that what it writes is all or nothing. The test
// program starts itself again as the writer (the child): the child calls announceReady() and
// then writes in a loop until it is killed; after each kill the test looks at what is on disk.
class KillHarness
{
public:
    struct Options
    {
        int rounds = 200;
        int maxDelayUs = 30000;  // the kill comes at a random moment this long after "ready"
        qint64 budgetMs = 25000; // fewer rounds rather than a slow run (instrumented builds)
        int minimumRounds = 20;
    };
    struct Result
    {
        int rounds = 0;
        quint32 seed = 0; // VELMORA_KILL_SEED=<seed> repeats the same kill moments
        QString failure;  // empty when every check passed
    };

    // In the child, right before its write loop.
    static void announceReady()
    {
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
    }

    // Starts this program with childArguments, kills it, and calls check(round), which returns
    // what is wrong on disk or nothing; round after round.
    static Result run(const QStringList &childArguments, const Options &options,
                      const std::function<QString(int)> &check)
    {
        Result result;
        result.seed = qEnvironmentVariableIsSet("VELMORA_KILL_SEED")
                          ? quint32(qEnvironmentVariableIntValue("VELMORA_KILL_SEED"))
                          : QRandomGenerator::system()->generate();
        QRandomGenerator random(result.seed);
        // A killed writer never gets to report leaks, so it need not pay for exact leak stacks.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (environment.contains(QStringLiteral("ASAN_OPTIONS"))) {
            environment.insert(QStringLiteral("ASAN_OPTIONS"),
                               environment.value(QStringLiteral("ASAN_OPTIONS")) +
                                   QStringLiteral(":fast_unwind_on_malloc=1:detect_leaks=0"));
        }
        QElapsedTimer clock;
        clock.start();
        while (result.rounds < options.rounds &&
               (result.rounds < options.minimumRounds || clock.elapsed() < options.budgetMs)) {
            QProcess child;
            child.setProcessEnvironment(environment);
            child.start(QCoreApplication::applicationFilePath(), childArguments);
            if (!waitForReady(child)) {
                result.failure = QStringLiteral("the writer did not start: %1 %2")
                                     .arg(child.errorString(), child.readAllStandardError());
                return result;
            }
            QThread::usleep(random.bounded(options.maxDelayUs));
            if (child.state() != QProcess::Running) {
                result.failure = QStringLiteral("the writer stopped by itself: %1")
                                     .arg(child.readAllStandardError());
                return result;
            }
            child.kill(); // SIGKILL: no clean-up, no flush
            child.waitForFinished(10000);
            const QString problem = check(result.rounds);
            ++result.rounds;
            if (!problem.isEmpty()) {
                result.failure = QStringLiteral("after kill %1 (VELMORA_KILL_SEED=%2): %3")
                                     .arg(result.rounds)
                                     .arg(result.seed)
                                     .arg(problem);
                return result;
            }
        }
        return result;
    }

private:
    static bool waitForReady(QProcess &child)
    {
        if (!child.waitForStarted(10000))
            return false;
        while (!child.canReadLine()) {
            if (!child.waitForReadyRead(10000))
                return false;
        }
        return child.readLine().trimmed() == "ready";
    }
};
