#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <memory>

#ifdef Q_OS_LINUX
#include <sched.h>
#include <sys/mount.h>
#endif
#include <cerrno>
#include <cstring>

// Faults of the machine made with real mounts: a tiny tmpfs that is then filled (a full disk)
// and a read-only bind mount. They live in a mount namespace of this process alone, so that a
// test that crashes leaves nothing mounted behind. Needs root (the tests run as root).
class FaultMount
{
public:
    // Call first thing in main(), before any thread exists. False, with the reason, when this
    // process cannot have mounts of its own.
    static bool enterPrivateNamespace(QString *why)
    {
#ifdef Q_OS_LINUX
        if (::unshare(CLONE_NEWNS) != 0) {
            *why = QStringLiteral("unshare(CLONE_NEWNS): %1")
                       .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        // Mounts made here must not leak back into the parent's namespace.
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            *why = QStringLiteral("making / private: %1")
                       .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        return true;
#else
        *why = QStringLiteral("mount namespaces need Linux");
        return false;
#endif
    }

    static bool available()
    {
        return state();
    }
    static void setAvailable(bool yes)
    {
        state() = yes;
    }
    static QString &problem()
    {
        static QString why;
        return why;
    }
    // Skips the test without mounts, but fails it under CI, where they must work.
#define VELMORA_REQUIRE_FAULT_MOUNTS()                                                             \
    do {                                                                                           \
        if (!FaultMount::available()) {                                                            \
            if (qEnvironmentVariable("CI") == QLatin1String("true"))                               \
                QFAIL(qPrintable("no private mounts: " + FaultMount::problem()));                  \
            QSKIP(qPrintable("no private mounts: " + FaultMount::problem()));                      \
        }                                                                                          \
    } while (false)

    // An empty tmpfs of sizeBytes on dir (made when missing).
    static std::unique_ptr<FaultMount> tmpfs(const QString &dir, qint64 sizeBytes, QString *why)
    {
        QDir().mkpath(dir);
        const QByteArray options = "size=" + QByteArray::number(sizeBytes);
        return mountOrFail(dir, "tmpfs", "tmpfs", 0, options.constData(), why);
    }

    // dir again, read-only, over itself.
    static std::unique_ptr<FaultMount> readOnly(const QString &dir, QString *why)
    {
        std::unique_ptr<FaultMount> bind =
            mountOrFail(dir, dir.toLocal8Bit(), nullptr, MS_BIND, nullptr, why);
        if (!bind)
            return nullptr;
#ifdef Q_OS_LINUX
        if (::mount(nullptr, QFile::encodeName(dir).constData(), nullptr,
                    MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            *why = QStringLiteral("read-only remount of %1: %2")
                       .arg(dir, QString::fromLocal8Bit(std::strerror(errno)));
            return nullptr;
        }
#endif
        return bind;
    }

    // Takes every byte left on the file system that holds dir.
    static void fill(const QString &dir)
    {
        QFile filler(dir + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly))
            return;
        const QByteArray block(512, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        // Down to the last bytes of the last page.
        const QByteArray byte(1, 'x');
        while (filler.write(byte) == 1 && filler.flush()) {
        }
    }

    ~FaultMount()
    {
#ifdef Q_OS_LINUX
        ::umount2(QFile::encodeName(m_dir).constData(), MNT_DETACH);
#endif
    }

private:
    static bool &state()
    {
        static bool yes = false;
        return yes;
    }
    explicit FaultMount(QString dir) : m_dir(std::move(dir)) {}

    static std::unique_ptr<FaultMount> mountOrFail(const QString &dir, const QByteArray &source,
                                                   const char *type, unsigned long flags,
                                                   const char *options, QString *why)
    {
#ifdef Q_OS_LINUX
        if (::mount(source.constData(), QFile::encodeName(dir).constData(), type, flags, options) !=
            0) {
            *why = QStringLiteral("mount on %1: %2")
                       .arg(dir, QString::fromLocal8Bit(std::strerror(errno)));
            return nullptr;
        }
        return std::unique_ptr<FaultMount>(new FaultMount(dir));
#else
        Q_UNUSED(source)
        Q_UNUSED(type)
        Q_UNUSED(flags)
        Q_UNUSED(options)
        *why = QStringLiteral("mounts need Linux");
        return nullptr;
#endif
    }

    QString m_dir;
};

// main() of a test program that makes fault mounts: the private namespace comes before any
// thread. FaultMount::available() tells the test whether it got one.
#define VELMORA_FAULT_MOUNT_MAIN(TestClass, AppClass)                                              \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        FaultMount::setAvailable(FaultMount::enterPrivateNamespace(&FaultMount::problem()));       \
        AppClass app(argc, argv);                                                                  \
        TestClass test;                                                                            \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
