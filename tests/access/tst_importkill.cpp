#include "access/accessimport.h"
#include "fixture.h"
#include "killharness.h"
#include "oldprogram.h"
#include "store/apperror.h"
#include "store/fileswap.h"
#include "store/interruptedimport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cstdio>

namespace {
const char ChildFlag[] = "--import-then-wait";
const QByteArray OldCell = "[old]\r\nkept=1\r\n";

// The child: one import with --replace, then it waits to be killed.
int importThenWait(const QString &root, const QString &oldFolder)
{
    AccessImport import(root);
    try {
        import.setSources(AccessImport::locate(oldFolder));
        import.setReplace(true);
        KillHarness::announceReady();
        import.run();
    } catch (const AppError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
    for (;;)
        QThread::sleep(1);
}

void writeBefore(const QString &root)
{
    QDir(root).mkpath(QStringLiteral("DATA"));
    QDir(root).mkpath(QStringLiteral("Config"));
    for (const QString name : {QStringLiteral("myDB.mdb"), QStringLiteral("BankSQL.MDB")}) {
        const QString path = root + QStringLiteral("/DATA/") + name;
        QFile::remove(path);
        Fixture::runScript(path, QStringLiteral("CREATE TABLE marker (x);\nINSERT INTO marker "
                                                "VALUES (1);\n"));
    }
    QFile cell(root + QStringLiteral("/Config/B01Cell.ini"));
    if (cell.open(QIODevice::WriteOnly | QIODevice::Truncate))
        cell.write(OldCell);
}

// "before", "after", or what is wrong with the file.
QString stateOf(const QString &path, const QString &table, int rows)
{
    const QString name = QStringLiteral("kill-check");
    QString state;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlQuery query(db);
        if (!db.open()) {
            state = QStringLiteral("unopenable");
        } else if (query.exec(QStringLiteral("SELECT count(*) FROM marker")) && query.next()) {
            state = query.value(0).toInt() == 1 ? QStringLiteral("before") : QStringLiteral("bad");
        } else if (query.exec(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)) &&
                   query.next()) {
            state = query.value(0).toInt() == rows
                        ? QStringLiteral("after")
                        : QStringLiteral("%1 rows in %2").arg(query.value(0).toInt()).arg(table);
        } else {
            state = QStringLiteral("neither");
        }
    }
    QSqlDatabase::removeDatabase(name);
    return state;
}

QString cellState(const QString &root)
{
    QFile cell(root + QStringLiteral("/Config/B01Cell.ini"));
    if (!cell.open(QIODevice::ReadOnly))
        return QStringLiteral("missing");
    const QByteArray bytes = cell.readAll();
    return bytes == OldCell                  ? QStringLiteral("before")
           : bytes == OldProgram::cellFile() ? QStringLiteral("after")
                                             : QStringLiteral("mixed");
}
} // namespace

class TestImportKill : public QObject
{
    Q_OBJECT

private slots:
    void import_killedAtAnyMoment_leavesBeforeOrAfter();
};

void TestImportKill::import_killedAtAnyMoment_leavesBeforeOrAfter()
{
    OldProgram old;
    QTemporaryDir target;
    const QString root = target.path();
    writeBefore(root);

    // One import unkilled, to spread the kill moments over its length.
    QElapsedTimer clock;
    clock.start();
    {
        AccessImport import(root);
        import.setSources(AccessImport::locate(old.dir()));
        import.setReplace(true);
        import.run();
    }
    const qint64 importUs = clock.nsecsElapsed() / 1000;
    QDir(root + QStringLiteral("/DATA")).removeRecursively();
    writeBefore(root);

    KillHarness::Options options;
    options.maxDelayUs = int(importUs * 13 / 10);
    options.rounds = 60;
    int before = 0;
    int after = 0;
    const KillHarness::Result result =
        KillHarness::run({QLatin1String(ChildFlag), root, old.dir()}, options, [&](int) -> QString {
            // What the next start-up does first; nothing of the import is left after it.
            try {
                InterruptedImport::settle(root);
            } catch (const AppError &error) {
                return error.text();
            }
            const QStringList leftovers =
                QDir(root + QStringLiteral("/DATA"))
                    .entryList({QStringLiteral("*.swap-new"), QStringLiteral("*.partial")},
                               QDir::AllEntries | QDir::Hidden) +
                QDir(root + QStringLiteral("/Config"))
                    .entryList({QStringLiteral("*.swap-new")}, QDir::Files | QDir::Hidden) +
                QDir(root + QStringLiteral("/backups"))
                    .entryList({QStringLiteral("*.partial")}, QDir::Dirs | QDir::Hidden);
            if (!leftovers.isEmpty())
                return QStringLiteral("left behind: %1").arg(leftovers.join(QLatin1Char(' ')));
            const QString accounts = stateOf(root + QStringLiteral("/DATA/myDB.mdb"),
                                             QStringLiteral("帐户明细_B01"), 240);
            const QString catalogue =
                stateOf(root + QStringLiteral("/DATA/BankSQL.MDB"), QStringLiteral("T_Menu"), 4);
            const QString cell = cellState(root);
            if (accounts != catalogue || accounts != cell ||
                (accounts != QStringLiteral("before") && accounts != QStringLiteral("after")))
                return QStringLiteral("accounts %1, catalogue %2, cell file %3")
                    .arg(accounts, catalogue, cell);
            ++(accounts == QStringLiteral("before") ? before : after);
            // Back to before for the next round.
            QDir(root + QStringLiteral("/backups")).removeRecursively();
            writeBefore(root);
            return {};
        });
    QVERIFY2(result.failure.isEmpty(), qPrintable(result.failure));
    qInfo("%d rounds: %d before, %d after (seed %u)", result.rounds, before, after, result.seed);
}

int main(int argc, char *argv[])
{
    if (argc == 4 && qstrcmp(argv[1], ChildFlag) == 0) {
        QCoreApplication app(argc, argv);
        return importThenWait(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    TestImportKill test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_importkill.moc"
