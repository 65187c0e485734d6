#include "killharness.h"
#include "store/gridlayoutfile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

namespace {
const char writerFlag[] = "--write-layouts";
const int columnCount = 300;

QStringList fields()
{
    QStringList names;
    for (int i = 0; i < columnCount; ++i)
        names.append(QStringLiteral("列%1_账户信息").arg(i));
    return names;
}

// Two layouts that differ in every column: order, width and visibility.
QList<GridColumnLayout> layout(bool second)
{
    const QStringList names = fields();
    QList<GridColumnLayout> columns;
    for (int i = 0; i < columnCount; ++i) {
        const int index = second ? columnCount - 1 - i : i;
        GridColumnLayout column;
        column.field = names.at(index);
        column.width = second ? 200 - index % 90 : 40 + index % 70;
        column.visible = !second || index % 3 != 0;
        columns.append(column);
    }
    return columns;
}

// The child: saves the two layouts in turn until it is killed.
int writeLayoutsForever(const QString &path)
{
    const QList<GridColumnLayout> first = layout(false);
    const QList<GridColumnLayout> second = layout(true);
    KillHarness::announceReady();
    for (;;) {
        GridLayoutFile::save(path, first, 18, 1);
        GridLayoutFile::save(path, second, 24, 0);
    }
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestLayoutKill : public QObject
{
    Q_OBJECT

private slots:
    void save_killedAtAnyMoment_leavesOneWholeLayout();
};

void TestLayoutKill::save_killedAtAnyMoment_leavesOneWholeLayout()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("B01BasicInfo.ini"));
    const QStringList names = fields();
    const QList<int> defaultWidths(columnCount, 64);

    // Each layout as the child leaves it on disk: saved over the other one.
    GridLayoutFile::save(path, layout(true), 24, 0);
    QElapsedTimer clock;
    clock.start();
    GridLayoutFile::save(path, layout(false), 18, 1);
    const qint64 saveUs = clock.nsecsElapsed() / 1000;
    const QByteArray firstBytes = readAll(path);
    const GridLayoutFile::Restored first = GridLayoutFile::restore(path, names, defaultWidths);
    GridLayoutFile::save(path, layout(true), 24, 0);
    const QByteArray secondBytes = readAll(path);
    const GridLayoutFile::Restored second = GridLayoutFile::restore(path, names, defaultWidths);
    QVERIFY(first.order != second.order && first.widths != second.widths);

    // Every eighth child starts without a file, so that the very first save is killed too.
    bool fileAtStart = true;
    int missing = 0, firstSeen = 0, secondSeen = 0;
    const auto check = [&](int round) -> QString {
        // A killed save may leave its temporary copy behind; nothing else may appear.
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files)) {
            if (name != QFileInfo(path).fileName())
                QFile::remove(dir.filePath(name));
        }
        const QByteArray bytes = readAll(path);
        if (bytes == firstBytes || bytes == secondBytes) {
            const bool isFirst = bytes == firstBytes;
            ++(isFirst ? firstSeen : secondSeen);
            const GridLayoutFile::Restored read =
                GridLayoutFile::restore(path, names, defaultWidths);
            const GridLayoutFile::Restored &want = isFirst ? first : second;
            if (read.order != want.order || read.widths != want.widths)
                return QStringLiteral("the file does not read back as the layout it holds");
        } else if (!fileAtStart && !QFileInfo::exists(path)) {
            ++missing;
        } else {
            return QStringLiteral("the file holds neither layout (%1 bytes)").arg(bytes.size());
        }
        if (round % 8 == 7)
            QFile::remove(path);
        fileAtStart = QFileInfo::exists(path);
        return {};
    };

    // Kill moments spread over a few saves, however fast this build saves.
    KillHarness::Options options;
    options.maxDelayUs = int(std::clamp<qint64>(4 * saveUs, 2000, 500000));
    const KillHarness::Result result =
        KillHarness::run({QString::fromLatin1(writerFlag), path}, options, check);
    qInfo("%d kills within %d ms of the start (seed %u): no file yet %d, first layout %d, second "
          "layout %d",
          result.rounds, options.maxDelayUs / 1000, result.seed, missing, firstSeen, secondSeen);
    QVERIFY2(result.failure.isEmpty(), qPrintable(result.failure));
    QVERIFY(result.rounds >= KillHarness::Options().minimumRounds);
    // Kills on both sides of a save, or the run proved nothing.
    QVERIFY(firstSeen > 0 && secondSeen > 0);
}

int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], writerFlag) == 0)
        return writeLayoutsForever(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    TestLayoutKill test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_layoutkill.moc"
