#include "store/serversettings.h"

namespace {
// A server that does not answer is reported after this many seconds rather than never.
constexpr int ConnectTimeoutSeconds = 5;
// A server that is gone (its packets dropped, no process left to answer) is noticed within 15 s:
// keepalives ask after 5 s of silence, three times 2 s apart, and data unacknowledged for 5 s ends
// the connection (the kernel checks at its next retransmission, which can come some seconds
// later).
constexpr int KeepaliveIdleSeconds = 5;
constexpr int KeepaliveIntervalSeconds = 2;
constexpr int KeepaliveCount = 3;
constexpr int UserTimeoutMs = 5000;
} // namespace

const QStringList &ServerSettings::sslModes()
{
    static const QStringList modes = {QStringLiteral("disable"),   QStringLiteral("allow"),
                                      QStringLiteral("prefer"),    QStringLiteral("require"),
                                      QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    return modes;
}

QString ServerSettings::where() const
{
    return QStringLiteral("%1:%2/%3").arg(host).arg(port).arg(name);
}

QString ServerSettings::connectOptions() const
{
    // Only values checked against sslModes() reach the options: they are pasted into libpq's
    // connection text as they stand.
    const QString mode = sslModes().contains(sslMode) ? sslMode : QStringLiteral("prefer");
    return QStringLiteral("sslmode=%1;connect_timeout=%2;client_encoding=UTF8;"
                          "application_name=velmora;keepalives=1;keepalives_idle=%3;"
                          "keepalives_interval=%4;keepalives_count=%5;tcp_user_timeout=%6")
        .arg(mode)
        .arg(ConnectTimeoutSeconds)
        .arg(KeepaliveIdleSeconds)
        .arg(KeepaliveIntervalSeconds)
        .arg(KeepaliveCount)
        .arg(UserTimeoutMs);
}
