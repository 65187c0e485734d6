#include "store/serversettings.h"

namespace {
// A server that does not answer is reported after this many seconds rather than never.
constexpr int ConnectTimeoutSeconds = 5;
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
                          "application_name=velmora")
        .arg(mode)
        .arg(ConnectTimeoutSeconds);
}
