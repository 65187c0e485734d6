#pragma once

#include "store/apperror.h"
#include "store/snapshot.h"
#include "store/snapshotcheck.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

class QThread;
class QTimer;
struct sqlite3;
struct sqlite3_backup;

// Takes a snapshot of the two local database files with SQLite's online backup: a few hundred
// pages a step, one step per turn of the event loop, so the windows keep answering. On the
// program's own connections what the program writes meanwhile goes into the copy as it
// happens (SQLite keeps a backup on the writing connection up to date; one on another
// connection would start over at every write). The copy is checked on a connection of its own
// (on a worker thread) and only then gets its name; a failed or aborted snapshot leaves
// nothing behind.
class OnlineSnapshot : public QObject
{
    Q_OBJECT

public:
    enum class Source
    {
        ProgramConnections, // the running program's accounts and catalogue connections
        OwnConnections      // connections of its own on the root's files (no program runs)
    };

    OnlineSnapshot(const QString &root, Snapshot::Kind kind, Source source,
                   QObject *parent = nullptr);
    ~OnlineSnapshot() override; // aborts what is still running

    void start(); // finished() follows, once
    // The same without the event loop; throws AppError.
    Snapshot runToEnd();
    void abort();
    bool isRunning() const { return m_running; }
    Snapshot result() const { return m_result; }
    QString error() const { return m_error; }
    AppError::Kind errorKind() const { return m_errorKind; }

    // A fixed number of pages per step instead of steps sized to the time they take.
    void setFixedStepPages(int pages) { m_fixedPages = pages; }

    // Before the program's connections close: a backup must not outlive its source.
    static void abortAll();

    static constexpr int DefaultPagesPerStep = 256;
    // What one step may take before the next is made smaller.
    static constexpr int StepBudgetMs = 8;

signals:
    void copied(); // the copy is whole; its check follows
    void finished(bool ok);

private:
    struct Copy
    {
        QString fileName;
        sqlite3 *source = nullptr;
        bool ownSource = false;
        sqlite3 *target = nullptr;
        sqlite3_backup *backup = nullptr;
    };
    enum class Step
    {
        Again,
        Busy,
        Done
    };

    void begin();
    void openCopies();
    void openSource(Copy &copy, const QString &connectionName, const QString &fileName);
    void openTarget(Copy &copy);
    Step copyStep(int pages); // throws AppError
    void stepFromLoop();
    void checkInBackground();
    void checked();
    void finish(const SnapshotCheck::Result &check);
    void closeCopies();
    void fail(const QString &message, AppError::Kind kind = AppError::Kind::Other);

    QString m_root;
    Snapshot::Kind m_kind;
    Source m_source;
    QDateTime m_time;
    QString m_name;
    QString m_partial;
    QList<Copy> m_copies;
    qsizetype m_current = 0;
    int m_pages = DefaultPagesPerStep;
    int m_fixedPages = 0;
    qint64 m_busySinceMs = -1;
    bool m_running = false;
    bool m_aborted = false;
    QTimer *m_timer = nullptr;
    QThread *m_checker = nullptr;
    SnapshotCheck::Result m_check;
    Snapshot m_result;
    QString m_error;
    AppError::Kind m_errorKind = AppError::Kind::Other;
};
