#include "commandrun.h"
#include "oldprogram.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
using Outcome = CommandRun;

Outcome runProgram(const QStringList &arguments)
{
    return CommandRun::of(arguments);
}
} // namespace

class TestImportCommand : public QObject
{
    Q_OBJECT

private slots:
    void importAccess_withoutDisplay_convertsAndSummarises();
    void importAccess_refusals_exitOneAndSayWhy_data();
    void importAccess_refusals_exitOneAndSayWhy();
};

void TestImportCommand::importAccess_withoutDisplay_convertsAndSummarises()
{
    OldProgram old;
    QTemporaryDir target;
    const Outcome first = runProgram(
        {QStringLiteral("--import-access"), old.dir(), QStringLiteral("--data"), target.path()});
    QVERIFY2(first.exitCode == 0, qPrintable(first.err));
    QVERIFY2(first.out.contains(QStringLiteral("导入完成：8 个表，293 行，4 张图片")),
             qPrintable(first.out));
    QVERIFY(first.out.contains(QStringLiteral("改写的银行列表语句：2 条")));
    QVERIFY(QFile::exists(target.filePath(QStringLiteral("DATA/myDB.mdb"))));
    QVERIFY(QFile::exists(target.filePath(QStringLiteral("Config/B01Cell.ini"))));

    // Again over the databases it made: only with --replace, and then with a backup.
    const Outcome refused = runProgram(
        {QStringLiteral("--import-access"), old.dir(), QStringLiteral("--data"), target.path()});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains(QStringLiteral("--replace")), qPrintable(refused.err));
    const Outcome replaced =
        runProgram({QStringLiteral("--import-access"), old.dir(), QStringLiteral("--replace"),
                    QStringLiteral("--data"), target.path()});
    QVERIFY2(replaced.exitCode == 0, qPrintable(replaced.err));
    const QStringList backups = QDir(target.filePath(QStringLiteral("backups")))
                                    .entryList({QStringLiteral("*-import")}, QDir::Dirs);
    QCOMPARE(backups.size(), 1);
    QVERIFY2(replaced.out.contains(QStringLiteral("--restore-backup ") + backups.first()),
             qPrintable(replaced.out));
}

void TestImportCommand::importAccess_refusals_exitOneAndSayWhy_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no such folder")
        << QStringList{QStringLiteral("--import-access"), QStringLiteral("/nonexistent/old")}
        << QStringLiteral("/nonexistent/old");
    QTest::newRow("folder missing")
        << QStringList{QStringLiteral("--import-access")}
        << QStringLiteral("没有导入：--import-access 后面缺少旧程序的文件夹");
    QTest::newRow("unknown option")
        << QStringList{QStringLiteral("--import-access"), QStringLiteral("/tmp"),
                       QStringLiteral("--force")}
        << QStringLiteral("--force");
}

void TestImportCommand::importAccess_refusals_exitOneAndSayWhy()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);
    QTemporaryDir target;
    const Outcome outcome =
        runProgram(arguments + QStringList{QStringLiteral("--data"), target.path()});
    QCOMPARE(outcome.exitCode, 1);
    QVERIFY2(outcome.err.contains(reason), qPrintable(outcome.err));
    QVERIFY(!QFile::exists(target.filePath(QStringLiteral("DATA/myDB.mdb"))));
}

QTEST_GUILESS_MAIN(TestImportCommand)
#include "tst_importcommand.moc"
