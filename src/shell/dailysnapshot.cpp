/*
 * Takes the day's first local snapshot once. start() finishes with success when the database is on
 * a server or today's daily snapshot already exists. Otherwise it runs an OnlineSnapshot, and
 * done() rotates old snapshots only after that succeeds. Failures and rotation notes go to the
 * status bar, and finished is emitted in every case.
 */
#include "shell/dailysnapshot.h"

#include "store/apperror.h"
#include "store/backupsettings.h"
#include "store/databasesettings.h"
#include "store/onlinesnapshot.h"
#include "store/snapshotfolder.h"
#include "store/snapshotrotation.h"
#include "widgets/messages.h"

#include <QDate>
#include <QTimer>

namespace {
bool onServer()
{
    try {
        return DatabaseSettings::read().engine == DatabaseSettings::Engine::PostgreSQL;
    } catch (const AppError &) {
        return true; // settings the program cannot read: the start has said so, nothing to copy
    }
}
} // namespace

DailySnapshot::DailySnapshot(const QString &root, QObject *parent) : QObject(parent), m_root(root)
{
}

bool DailySnapshot::isDue(const QString &root)
{
    const QDate today = QDate::currentDate();
    const QList<Snapshot> snapshots = SnapshotFolder(root).list();
    for (const Snapshot &snapshot : snapshots) {
        // Only daily snapshots count, and they are compared by their local date.
        if (snapshot.kind == Snapshot::Kind::Daily && snapshot.time.toLocalTime().date() == today)
            return false;
    }
    return true;
}

void DailySnapshot::startLater(int delayMs)
{
    QTimer::singleShot(delayMs, this, &DailySnapshot::start);
}

void DailySnapshot::start()
{
    if (onServer() || !isDue(m_root)) {
        emit finished(true);
        return;
    }
    // Any snapshot left from an earlier start is deleted before a new one is made.
    delete m_snapshot;
    m_snapshot = new OnlineSnapshot(m_root, Snapshot::Kind::Daily,
                                    OnlineSnapshot::Source::ProgramConnections, this);
    connect(m_snapshot, &OnlineSnapshot::finished, this, &DailySnapshot::done);
    m_snapshot->start();
}

void DailySnapshot::done(bool ok)
{
    if (!ok) {
        Messages::showStatusNote(QStringLiteral("今天的自动备份没有完成：") + m_snapshot->error());
    } else {
        const SnapshotRotation::Outcome rotated =
            SnapshotRotation::apply(m_root, BackupSettings::read());
        if (!rotated.note.isEmpty())
            Messages::showStatusNote(rotated.note);
    }
    emit finished(ok);
}
