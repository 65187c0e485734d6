/*
 * Keeps one password in a function-local static string; set replaces it, clear empties it, and has
 * tests whether it is non-empty.
 */
#include "store/serverpassword.h"

namespace {
QString &stored()
{
    static QString password;
    return password;
}
} // namespace

void ServerPassword::set(const QString &password)
{
    stored() = password;
}

void ServerPassword::clear()
{
    stored().clear();
}

bool ServerPassword::has()
{
    return !stored().isEmpty();
}

QString ServerPassword::value()
{
    return stored();
}
