#pragma once

#include "store/apperror.h"
#include "store/snapshot.h"
#include "store/snapshotcheck.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <utility>

class QThread;
class QTimer;
struct sqlite3;
struct sqlite3_backup;

// Takes a snapshot of the two local database files with SQLite's online backup: a few hundred
// pages a step, one step per turn of the event loop, so the windows keep answering. The steps
// copy into memory (up to a size, beyond which straight into the file): a window's thread that
// writes tens of megabytes to the disk is paused by the system for its writeback, so the copy
// reaches its file on the worker thread that also checks it. On the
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
    // How long the copy then took to reach the disk (written out and synced), on the worker.
    qint64 writeMs() const { return m_writeMs; }

    // A file up to this size is copied into memory first.
    static constexpr qint64 MemoryCopyLimit = 1024LL * 1024 * 1024;

    // A fixed number of pages per step instead of steps sized to the time they take.
    void setFixedStepPages(int pages) { m_fixedPages = pages; }

    // Before the program's connections close: a backup must not outlive its source.
    static void abortAll();

    static constexpr int DefaultPagesPerStep = 128;
    // What one step may take before the next is made smaller.
    static constexpr int StepBudgetMs = 5;

signals:
    void copied(); // the copy is whole; writing it out, its sync and check follow
    void finished(bool ok);

private:
    struct Copy
    {
        QString fileName;
        sqlite3 *source = nullptr;
        bool ownSource = false;
        sqlite3 *target = nullptr;
        bool inMemory = false;
        sqlite3_backup *backup = nullptr;
    };
    // A copy held in memory, to be written to its file.
    struct Held
    {
        sqlite3 *memory = nullptr;
        QString path;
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
    QList<std::pair<sqlite3 *, QString>> takeHeld(); // to the worker, or to be closed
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
    qint64 m_writeMs = 0;
    QList<Held> m_held;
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
