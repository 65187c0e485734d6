#include "access/accessimport.h"
#include "faultmount.h"
#include "fixture.h"
#include "oldprogram.h"
#include "store/apperror.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

// An import that cannot write its target says what is in the way (a read-only folder, a full
// disk), names the folder, and leaves DATA as it was.
class TestImportTargetFaults : public QObject
{
    Q_OBJECT

private slots:
    void targetFault_saysWhatAndChangesNothing_data();
    void targetFault_saysWhatAndChangesNothing();
};

void TestImportTargetFaults::targetFault_saysWhatAndChangesNothing_data()
{
    QTest::addColumn<bool>("full");
    QTest::addColumn<QString>("saying");
    QTest::newRow("read-only") << false << QStringLiteral("只读");
    QTest::newRow("full disk") << true << QStringLiteral("磁盘已满");
}

void TestImportTargetFaults::targetFault_saysWhatAndChangesNothing()
{
    VELMORA_REQUIRE_FAULT_MOUNTS();
    QFETCH(bool, full);
    QFETCH(QString, saying);
    OldProgram old;
    Fixture fixture;
    const QString data = fixture.path(QStringLiteral("DATA"));
    QString why;
    std::unique_ptr<FaultMount> mount;
    if (full) {
        mount = FaultMount::tmpfs(fixture.dir(), 256 * 1024, &why);
        QVERIFY2(mount, qPrintable(why));
        QDir().mkpath(data);
        fixture.writeAccounts(QStringLiteral("CREATE TABLE mine (x);"));
        fixture.writeCatalogue(QStringLiteral("CREATE TABLE theirs (y);"));
        FaultMount::fill(fixture.dir());
    } else {
        fixture.writeAccounts(QStringLiteral("CREATE TABLE mine (x);"));
        fixture.writeCatalogue(QStringLiteral("CREATE TABLE theirs (y);"));
        mount = FaultMount::readOnly(fixture.dir(), &why);
        QVERIFY2(mount, qPrintable(why));
    }
    const QStringList before = QDir(data).entryList(QDir::Files);
    AccessImport import(fixture.dir());
    import.setSources(AccessImport::locate(old.dir()));
    import.setReplace(true);
    try {
        import.run();
        QFAIL("the import reported success");
    } catch (const AppError &error) {
        QVERIFY2(error.text().contains(saying), qPrintable(error.text()));
        QVERIFY2(error.text().contains(QDir::toNativeSeparators(fixture.dir())),
                 qPrintable(error.text()));
    }
    QCOMPARE(QDir(data).entryList(QDir::Files), before);
}

VELMORA_FAULT_MOUNT_MAIN(TestImportTargetFaults, QCoreApplication)
#include "tst_importtargetfaults.moc"
