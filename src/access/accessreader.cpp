#include "access/accessreader.h"

#include "access/wirereader.h"
#include "store/apperror.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

AccessReader::AccessReader(const QString &file) : m_file(file) {}

QString AccessReader::readerProgram()
{
    const QString fromEnvironment = qEnvironmentVariable("VELMORA_ACCESS_READER");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QDir(QCoreApplication::applicationDirPath())
        .absoluteFilePath(QStringLiteral("velmora-access-reader"));
}

QString AccessReader::damaged(const QString &why) const
{
    return QStringLiteral("Access 数据库文件 %1 已损坏或无法读取（%2），未做任何改动。")
        .arg(QDir::toNativeSeparators(m_file), why);
}

void AccessReader::read(const Handler &handler)
{
    const QString program = readerProgram();
    if (!QFileInfo(program).isExecutable())
        throw AppError(QStringLiteral("找不到读取 Access 文件的程序 %1，未做任何改动。")
                           .arg(QDir::toNativeSeparators(program)));
    QProcess child;
    child.setProgram(program);
    child.setArguments({m_file});
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QIODevice::ReadOnly);
    if (!child.waitForStarted(10000))
        throw AppError(damaged(child.errorString()));

    // Whatever way this leaves, the child does not outlive it.
    struct Reaper
    {
        QProcess &child;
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
    QElapsedTimer silence;
    silence.start();
    const auto nextMessage = [&] {
        try {
            return decoder.next(message);
        } catch (const AppError &error) {
            throw AppError(damaged(error.text()));
        }
    };
    for (;;) {
        const bool finished = child.state() == QProcess::NotRunning;
        const QByteArray chunk = child.readAllStandardOutput();
        if (!chunk.isEmpty()) {
            silence.restart();
            decoder.feed(chunk.constData(), chunk.size());
            while (nextMessage()) {
                if (message.kind == WireMessage::Kind::Done)
                    done = true;
                else if (message.kind == WireMessage::Kind::Failure)
                    failure = message.name;
                else
                    handler(message);
            }
        }
        if (m_keepGoing && !m_keepGoing())
            throw ImportCancelled();
        if (finished && chunk.isEmpty())
            break;
        if (silence.elapsed() > m_silenceLimitMs)
            throw AppError(damaged(QStringLiteral("读取超时")));
        if (!finished)
            child.waitForReadyRead(100);
    }
    if (child.exitStatus() == QProcess::CrashExit)
        throw AppError(damaged(QStringLiteral("读取程序异常退出")));
    if (!failure.isEmpty())
        throw AppError(damaged(failure));
    if (!done || decoder.hasPartialFrame() || child.exitCode() != 0)
        throw AppError(damaged(QStringLiteral("读取程序未读完文件")));
}
