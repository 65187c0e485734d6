/*
 * Copies the accounts and catalogue SQLite databases into a partial snapshot folder with SQLite's
 * online backup API while they stay in use. The copies are then written out, synced and checked
 * before the folder is published under its name. start() runs the copy as timer-driven steps on
 * the window's thread, sizes each step to a time budget, retries while a source is busy, and hands
 * writing and checking to a worker thread. runToEnd() does the same work in one blocking call.
 * fail() and abort() release every handle and remove the partial folder, or leave that to
 * checked() while the worker still reads it.
 */
#include "store/onlinesnapshot.h"

#include "store/apperror.h"
#include "store/connection.h"
#include "store/filesync.h"
#include "store/paths.h"
#include "store/snapshotfolder.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QThread>
#include <QTimer>
#include <cstdlib>
#include <sqlite3.h>
#include <utility>

namespace {
// A lock another program holds on a file is waited for this long before the snapshot gives up.
const qint64 BusyLimitMs = 60000;
// The wait between tries while a source is busy, used by the timer and by runToEnd().
const int BusyRetryMs = 20;

// Lists every snapshot from begin() until finish() or fail() removes it, so that abortAll() can
// reach them.
QList<OnlineSnapshot *> &running()
{
    static QList<OnlineSnapshot *> all;
    return all;
}

sqlite3 *handleOf(const QSqlDatabase &db)
{
    // The Qt SQLite driver hands out its connection as a QVariant of type name "sqlite3*". Any
    // other driver, or none, yields nullptr, which openSource() reports as a database not in a
    // local file.
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

QString said(sqlite3 *db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
}

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Copies a database held in memory into a file of its own and lets go of the memory. Empty when
// all went well, else what went wrong.
QString writeOut(sqlite3 *memory, const QString &path)
{
    sqlite3 *file = nullptr;
    // The written file has its journal and syncs turned off like the targets, because
    // writeAndCheck() syncs every file of the folder afterwards.
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &file,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(file, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", nullptr,
                          nullptr, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup *backup = sqlite3_backup_init(file, "main", memory, "main");
        // A step of -1 copies all pages at once and succeeds with SQLITE_DONE, which the check
        // below accepts together with SQLITE_OK.
        rc = backup ? sqlite3_backup_step(backup, -1) : sqlite3_errcode(file);
        if (backup)
            sqlite3_backup_finish(backup);
    }
    const QString problem =
        rc == SQLITE_OK || rc == SQLITE_DONE
            ? QString()
            : QStringLiteral("无法写入备份文件 %1：%2").arg(QDir::toNativeSeparators(path), said(file));
    sqlite3_close(file);
    // The memory database is closed whatever happened, so after writeOut() no one holds its
    // handle.
    sqlite3_close(memory);
    return problem;
}

// The copy written out and on the disk before it is checked, as a backup of the bare library
// would be; off the window's thread.
SnapshotCheck::Result writeAndCheck(const QString &folder,
                                    const QList<std::pair<sqlite3 *, QString>> &held,
                                    qint64 *writeMs)
{
    QElapsedTimer clock;
    clock.start();
    SnapshotCheck::Result failed;
    for (const auto &[memory, path] : held) {
        const QString problem = writeOut(memory, path);
        // Every held copy is written and closed even after one has failed; only the first problem
        // is kept.
        if (failed.problem.isEmpty())
            failed.problem = problem;
    }
    const QStringList files = QDir(folder).entryList(QDir::Files);
    for (const QString &file : files) {
        // Once there is a problem, no further file is synced.
        if (failed.problem.isEmpty() && !FileSync::syncFile(QDir(folder).absoluteFilePath(file)))
            failed.problem = QStringLiteral("无法把 %1 写到磁盘上。").arg(file);
    }
    *writeMs = clock.elapsed();
    // check() runs only on a folder whose files were all written and synced; otherwise the first
    // problem is the result.
    return failed.problem.isEmpty() ? SnapshotCheck::check(folder) : failed;
}

// The source's page size, which an in-memory copy must have before it can take the pages.
int pageSizeOf(sqlite3 *db)
{
    int size = 0;
    sqlite3_exec(
        db, "PRAGMA main.page_size",
        [](void *out, int, char **values, char **) {
            *static_cast<int *>(out) = values[0] ? std::atoi(values[0]) : 0;
            return 0;
        },
        &size, nullptr);
    return size;
}
} // namespace

OnlineSnapshot::OnlineSnapshot(const QString &root, Snapshot::Kind kind, Source source,
                               QObject *parent)
    : QObject(parent), m_root(QDir(root).absolutePath()), m_kind(kind), m_source(source)
{
}

OnlineSnapshot::~OnlineSnapshot()
{
    // abort() fails a running snapshot. A checker still running must end before its thread object
    // is deleted, and the partial folder it read is removed only after that.
    abort();
    if (m_checker) {
        m_checker->wait();
        delete m_checker;
        if (m_aborted)
            QDir(m_partial).removeRecursively();
    }
}

void OnlineSnapshot::abortAll()
{
    // The loop runs over a copy, because abort() reaches fail(), which removes each snapshot from
    // the list.
    const QList<OnlineSnapshot *> all = running();
    for (OnlineSnapshot *snapshot : all)
        snapshot->abort();
}

void OnlineSnapshot::begin()
{
    // The state is reset so that a snapshot can start again. It is listed before anything can
    // throw, so the fail() that follows a throw finds it and takes it out.
    m_running = true;
    m_aborted = false;
    m_error.clear();
    running().append(this);
    const SnapshotFolder folder(m_root);
    if (const QString problem = folder.writeProblem(); !problem.isEmpty())
        throw AppError(problem, {}, AppError::Kind::ReadOnly);
    m_time = QDateTime::currentDateTimeUtc();
    m_name = folder.newName(m_time, m_kind);
    m_partial = folder.partialPath(m_name);
    if (!QDir().mkpath(m_partial))
        throw AppError(QStringLiteral("无法建立文件夹 %1，没有做备份。").arg(QDir::toNativeSeparators(m_partial)));
    openCopies();
}

void OnlineSnapshot::openCopies()
{
    m_copies.clear();
    m_current = 0;
    // Names and connections pair by index: the first file belongs to the accounts connection and
    // the second to the catalogue, so names must not outnumber connections.
    const QStringList names = SnapshotCheck::databaseFileNames();
    const QStringList connections{Connection::accountsName(), Connection::catalogueName()};
    for (qsizetype i = 0; i < names.size(); ++i) {
        // The copy is appended before it is opened, so closeCopies() also releases the handles of
        // one whose opening threw.
        m_copies.append(Copy{});
        openSource(m_copies.last(), connections.at(i), names.at(i));
        openTarget(m_copies.last());
    }
}

void OnlineSnapshot::openSource(Copy &copy, const QString &connectionName, const QString &fileName)
{
    if (m_source == Source::ProgramConnections) {
        // The program's own connection is the source; ownSource stays false, so closeCopies()
        // leaves it open.
        const QSqlDatabase db = Connection::open(connectionName); // AppError says why not
        copy.source = handleOf(db);
        if (!copy.source)
            throw AppError(QStringLiteral("数据库不在本机文件中，程序不做备份。"));
        copy.fileName = QFileInfo(db.databaseName()).fileName();
        return;
    }
    const QString path = Paths::resolveIn(m_root, QStringLiteral("DATA/") + fileName);
    if (!QFileInfo(path).isFile())
        throw AppError(QStringLiteral("找不到数据库文件 %1，没有做备份。").arg(QDir::toNativeSeparators(path)), {},
                       AppError::Kind::MissingFile);
    copy.fileName = QFileInfo(path).fileName();
    copy.ownSource = true;
    // Read-write where allowed: a journal a killed writer left is rolled back on first read.
    const QByteArray file = QFile::encodeName(path);
    int rc = sqlite3_open_v2(file.constData(), &copy.source, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 can give a handle even when it fails, so that handle is closed before
        // the read-only try.
        sqlite3_close(copy.source);
        copy.source = nullptr;
        rc = sqlite3_open_v2(file.constData(), &copy.source, SQLITE_OPEN_READONLY, nullptr);
    }
    // Reading the schema makes SQLite read the file, so a damaged file or one that is not a
    // database fails here as Damaged.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(copy.source, "SELECT count(*) FROM sqlite_master", nullptr, nullptr,
                          nullptr);
    if (rc != SQLITE_OK)
        throw AppError(QStringLiteral("无法读取数据库文件 %1，没有做备份。").arg(QDir::toNativeSeparators(path)),
                       said(copy.source), AppError::Kind::Damaged);
}

void OnlineSnapshot::openTarget(Copy &copy)
{
    const QString path = QDir(m_partial).absoluteFilePath(copy.fileName);
    const char *sourceFile = sqlite3_db_filename(copy.source, "main");
    // Sources no larger than MemoryCopyLimit are copied into memory first; when SQLite gives no
    // file name, the copy goes straight to the file.
    copy.inMemory =
        sourceFile && QFileInfo(QFile::decodeName(sourceFile)).size() <= MemoryCopyLimit;
    const QByteArray file = copy.inMemory ? QByteArray(":memory:") : QFile::encodeName(path);
    // Its own lock: the worker thread writes it out.
    int rc = sqlite3_open_v2(file.constData(), &copy.target,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    // The copy is synced once, whole, before it gets its name: no journal, no syncs per step.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(copy.target, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF",
                          nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK && copy.inMemory) {
        const QByteArray pageSize =
            "PRAGMA page_size = " + QByteArray::number(pageSizeOf(copy.source));
        rc = sqlite3_exec(copy.target, pageSize.constData(), nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK) {
        // The backup handle stays open across steps, and copyStep() drives it until SQLITE_DONE.
        copy.backup = sqlite3_backup_init(copy.target, "main", copy.source, "main");
        if (!copy.backup)
            rc = sqlite3_errcode(copy.target);
    }
    if (rc != SQLITE_OK)
        throw AppError(QStringLiteral("无法写入备份文件 %1，没有做备份。").arg(QDir::toNativeSeparators(path)),
                       said(copy.target));
}

OnlineSnapshot::Step OnlineSnapshot::copyStep(int pages)
{
    // Copies are done in order: each one reaches SQLITE_DONE before m_current moves on to the
    // next.
    Copy &copy = m_copies[m_current];
    const int rc = sqlite3_backup_step(copy.backup, pages);
    if (rc == SQLITE_OK)
        return Step::Again;
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        // Another program writes, or our own connection is inside a transaction: later.
        if (m_busySinceMs < 0)
            m_busySinceMs = nowMs();
        if (nowMs() - m_busySinceMs > BusyLimitMs)
            throw AppError(
                QStringLiteral("数据库文件 %1 一直被占用，没有做备份。").arg(copy.fileName),
                said(copy.target), AppError::Kind::Busy);
        return Step::Busy;
    }
    m_busySinceMs = -1;
    // SQLITE_FULL is reported as DiskFull and any other code as Other.
    if (rc != SQLITE_DONE) {
        const QString detail = said(copy.target);
        throw AppError(QStringLiteral("复制 %1 时出错，没有做备份。").arg(copy.fileName), detail,
                       rc == SQLITE_FULL ? AppError::Kind::DiskFull : AppError::Kind::Other);
    }
    sqlite3_backup_finish(copy.backup);
    copy.backup = nullptr;
    // The memory database moves to m_held for the worker to write out. copy.target is set to null,
    // so closeCopies() reaches that handle only through m_held.
    if (copy.inMemory) {
        m_held.append(
            {std::exchange(copy.target, nullptr), QDir(m_partial).absoluteFilePath(copy.fileName)});
        ++m_current;
        return m_current < m_copies.size() ? Step::Again : Step::Done;
    }
    // A file target is closed here, and a close that fails is taken as a copy not fully written.
    const int closed = sqlite3_close(copy.target);
    copy.target = nullptr;
    if (closed != SQLITE_OK)
        throw AppError(QStringLiteral("无法写完备份文件 %1，没有做备份。").arg(copy.fileName));
    ++m_current;
    return m_current < m_copies.size() ? Step::Again : Step::Done;
}

void OnlineSnapshot::start()
{
    try {
        begin();
    } catch (const AppError &error) {
        fail(error.text(), error.kind());
        return;
    }
    // The timer is made once and reused when start() is called again.
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setSingleShot(true);
        connect(m_timer, &QTimer::timeout, this, &OnlineSnapshot::stepFromLoop);
    }
    // With zero delay the first step runs once the event loop gets control again, so start()
    // returns at once.
    m_timer->start(0);
}

void OnlineSnapshot::stepFromLoop()
{
    if (!m_running || m_aborted)
        return;
    QElapsedTimer clock;
    clock.start();
    Step step = Step::Again;
    try {
        // m_fixedPages, when it is above zero, overrides the adaptive step size in m_pages.
        step = copyStep(m_fixedPages > 0 ? m_fixedPages : m_pages);
    } catch (const AppError &error) {
        fail(error.text(), error.kind());
        return;
    }
    // Steps sized so that the window never waits long for its turn.
    const qint64 spent = clock.elapsed();
    // For example, at 256 pages a step over StepBudgetMs halves the size to 128, and one under
    // half the budget doubles it to 512. Halving stops at 16 or below and doubling stops at 1024.
    if (spent > StepBudgetMs && m_pages > 16)
        m_pages /= 2;
    else if (spent < StepBudgetMs / 2 && m_pages < 1024)
        m_pages *= 2;
    if (step == Step::Done) {
        emit copied();
        checkInBackground();
    } else
        m_timer->start(step == Step::Busy ? BusyRetryMs : 0);
}

void OnlineSnapshot::checkInBackground()
{
    const QString folder = m_partial;
    // The held memory databases pass to the worker, which closes each of them in writeOut().
    const QList<std::pair<sqlite3 *, QString>> held = takeHeld();
    delete m_checker;
    m_checker = QThread::create(
        [this, folder, held] { m_check = writeAndCheck(folder, held, &m_writeMs); });
    connect(m_checker, &QThread::finished, this, &OnlineSnapshot::checked);
    m_checker->start();
}

void OnlineSnapshot::checked()
{
    // The snapshot was aborted while the worker checked: fail() left the partial folder for this
    // moment.
    if (m_aborted) {
        QDir(m_partial).removeRecursively();
        return;
    }
    // A snapshot that is neither running nor aborted has already been reported by fail(), so the
    // result is dropped.
    if (m_running)
        finish(m_check);
}

void OnlineSnapshot::finish(const SnapshotCheck::Result &check)
{
    // Every handle is closed before the partial folder is described and published.
    closeCopies();
    if (!check.problem.isEmpty()) {
        fail(QStringLiteral("备份的副本未通过检查，已删除：%1").arg(check.problem));
        return;
    }
    try {
        Snapshot::writeInfo(m_partial, m_time, check.banks, check.accounts);
        // publish() gives the folder its name; its result is what runToEnd() returns.
        m_result = SnapshotFolder(m_root).publish(m_name);
    } catch (const AppError &error) {
        fail(error.text(), error.kind());
        return;
    }
    m_running = false;
    running().removeAll(this);
    emit finished(true);
}

Snapshot OnlineSnapshot::runToEnd()
{
    try {
        begin();
        for (;;) {
            // -1 copies all remaining pages of the current copy in one step.
            const Step step = copyStep(-1);
            if (step == Step::Done)
                break;
            if (step == Step::Busy)
                QThread::msleep(BusyRetryMs);
        }
    } catch (const AppError &error) {
        // fail() releases the handles and records the error; the same error then goes on to the
        // caller.
        fail(error.text(), error.kind());
        throw;
    }
    // Writing and checking run on the calling thread. A failure inside finish() goes through
    // fail(), which sets the m_error thrown below.
    finish(writeAndCheck(m_partial, takeHeld(), &m_writeMs));
    if (!m_error.isEmpty())
        throw AppError(m_error, {}, m_errorKind);
    return m_result;
}

void OnlineSnapshot::abort()
{
    // Only a running snapshot is failed. m_aborted then tells checked() and the destructor to
    // remove the partial folder.
    if (!m_running)
        return;
    m_aborted = true;
    fail(QStringLiteral("备份被中断，没有做备份。"));
}

void OnlineSnapshot::closeCopies()
{
    for (Copy &copy : m_copies) {
        if (copy.backup)
            sqlite3_backup_finish(copy.backup);
        // sqlite3_close does nothing for a null target, such as one already closed or moved to
        // m_held.
        sqlite3_close(copy.target);
        if (copy.ownSource)
            sqlite3_close(copy.source);
        copy = Copy{};
    }
    m_copies.clear();
    // Memory databases not yet handed to the worker are closed here without being written.
    for (const auto &[memory, path] : takeHeld())
        sqlite3_close(memory);
}

QList<std::pair<sqlite3 *, QString>> OnlineSnapshot::takeHeld()
{
    QList<std::pair<sqlite3 *, QString>> held;
    // m_held is emptied as it is read, so each handle has a single owner afterwards.
    for (const Held &copy : std::exchange(m_held, {}))
        held.append({copy.memory, copy.path});
    return held;
}

void OnlineSnapshot::fail(const QString &message, AppError::Kind kind)
{
    m_errorKind = kind;
    if (m_timer)
        m_timer->stop();
    closeCopies();
    // The checker reads the copy: then the copy goes when the checker is done with it, rather
    // than the window waiting for it.
    const bool checking = m_checker && m_checker->isRunning();
    if (checking)
        m_aborted = true;
    else if (!m_partial.isEmpty())
        QDir(m_partial).removeRecursively();
    const bool wasRunning = m_running;
    m_running = false;
    m_error = message;
    running().removeAll(this);
    // finished(false) is emitted when the snapshot was running, or when the message is not empty,
    // which covers a begin() that threw.
    if (wasRunning || !m_error.isEmpty())
        emit finished(false);
}
