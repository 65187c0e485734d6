/*
 * Runs the external reader on one Access file as a child process and decodes its standard output
 * through WireReader. Each decoded message is passed to the handler except Done and Failure, which
 * read keeps for itself. The loop polls the child about every 100 ms, keeps the last 4096 bytes of
 * its standard error, tracks silence and asks keepGoing. After the child stops, a crash, a
 * reported failure or an incomplete run becomes a Damaged AppError naming the file and the table
 * being read.
 */
#include "access/accessreader.h"

#include "access/wirereader.h"
#include "store/apperror.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

AccessReader::AccessReader(const QString &file) : m_file(file) {}

QString AccessReader::readerProgram()
{
    // A non-empty environment value overrides the reader beside the executable.
    const QString fromEnvironment = qEnvironmentVariable("VELMORA_ACCESS_READER");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QDir(QCoreApplication::applicationDirPath())
        .absoluteFilePath(QStringLiteral("velmora-access-reader"));
}

// The sentence names the file and, when the reader was inside one, the table; what the reader
// and libmdb said is the detail.
AppError AccessReader::damaged(const QString &why, const QString &table,
                               const QByteArray &libraryText) const
{
    const QString file = QDir::toNativeSeparators(m_file);
    const QString text =
        table.isEmpty()
            ? QStringLiteral("Access 数据库文件 %1 已损坏或无法读取，未做任何改动。").arg(file)
            : QStringLiteral("Access 数据库文件 %1 的表 %2 已损坏或无法读取，未做任何改动。")
                  .arg(file, table);
    QString detail = why;
    const QString said = QString::fromLocal8Bit(libraryText).trimmed();
    if (!said.isEmpty())
        detail += QLatin1Char('\n') + said;
    return AppError(text, detail, AppError::Kind::Damaged);
}

void AccessReader::read(const Handler &handler)
{
    const QString program = readerProgram();
    QFile source(m_file);
    // Opened and closed only to test readability, so an unreadable file is reported as such rather
    // than as damaged.
    if (!source.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("无法读取 Access 数据库文件 %1，未做任何改动。")
                           .arg(QDir::toNativeSeparators(m_file)),
                       source.errorString());
    source.close();
    if (!QFileInfo(program).isExecutable())
        throw AppError(QStringLiteral("找不到读取 Access 文件的程序 %1，未做任何改动。")
                           .arg(QDir::toNativeSeparators(program)));
    QProcess child;
    child.setProgram(program);
    child.setArguments({m_file});
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QIODevice::ReadOnly);
    // A child that does not start within 10 seconds is reported as damage, with the process error
    // as the detail.
    if (!child.waitForStarted(10000))
        throw damaged(child.errorString(), {}, {});

    // Whatever way this leaves, the child does not outlive it.
    struct Reaper
    {
        QProcess &child;
        // Runs on every way out of read, exceptions included: a child still running is killed and
        // waited on for up to 5 seconds.
        ~Reaper()
        {
            if (child.state() != QProcess::NotRunning) {
                child.kill();
                child.waitForFinished(5000);
            }
        }
    } reaper{child};

    WireReader decoder;
    WireMessage message;
    bool done = false;
    QString failure;
    QString table;          // the one being read
    QByteArray libraryText; // the reader's standard error, the last of it
    QElapsedTimer silence;
    silence.start();
    // Turns the decoder's AppError for a malformed frame into a damaged error naming the current
    // table and the stderr tail.
    const auto nextMessage = [&] {
        try {
            return decoder.next(message);
        } catch (const AppError &error) {
            throw damaged(error.text(), table, libraryText);
        }
    };
    for (;;) {
        // Sampled before reading, so output written just before exit is still read in this pass;
        // the loop ends only once the child had stopped and nothing more came.
        const bool finished = child.state() == QProcess::NotRunning;
        const QByteArray chunk = child.readAllStandardOutput();
        // Drained as it comes, so a talkative library never blocks on a full pipe.
        libraryText = (libraryText + child.readAllStandardError()).right(4096);
        if (!chunk.isEmpty()) {
            silence.restart();
            decoder.feed(chunk.constData(), chunk.size());
            // table is updated before the handler sees Table or TableEnd, so an error raised
            // meanwhile names the table just begun.
            while (nextMessage()) {
                if (message.kind == WireMessage::Kind::Done)
                    done = true;
                else if (message.kind == WireMessage::Kind::Failure)
                    failure = message.name;
                else {
                    if (message.kind == WireMessage::Kind::Table)
                        table = message.name;
                    else if (message.kind == WireMessage::Kind::TableEnd)
                        table.clear();
                    handler(message);
                }
            }
        }
        // Asked on every pass, even when no output arrived, so cancelling works while the child is
        // silent.
        if (m_keepGoing && !m_keepGoing())
            throw ImportCancelled();
        if (finished && chunk.isEmpty())
            break;
        // silence restarts only on standard output, so stderr chatter alone does not keep a hung
        // child alive; a limit of 60000 ms reads as 60 seconds in the message.
        if (silence.elapsed() > m_silenceLimitMs)
            throw AppError(QStringLiteral("读取 Access 数据库文件 %1 时读取超时，%2 秒没有进展，"
                                          "未做任何改动。")
                               .arg(QDir::toNativeSeparators(m_file))
                               .arg(m_silenceLimitMs / 1000.0),
                           QString::fromLocal8Bit(libraryText).trimmed());
        if (!finished)
            child.waitForReadyRead(100);
    }
    libraryText = (libraryText + child.readAllStandardError()).right(4096);
    // Checked in order: a crash, then a failure the reader reported, then an incomplete run (no
    // Done, a partial frame left over, or a non-zero exit code).
    if (child.exitStatus() == QProcess::CrashExit)
        throw damaged(QStringLiteral("读取程序异常退出"), table, libraryText);
    if (!failure.isEmpty())
        throw damaged(failure, table, libraryText);
    if (!done || decoder.hasPartialFrame() || child.exitCode() != 0)
        throw damaged(QStringLiteral("读取程序未读完文件"), table, libraryText);
}
