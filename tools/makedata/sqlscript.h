#pragma once

#include <QSqlDatabase>
#include <QStringList>

// A text of SQL statements, run one by one since the Qt driver takes a single statement per call.
class SqlScript
{
public:
    // Splits at ';' outside quotes; "--" comments are dropped, blank statements skipped.
    static QStringList split(const QString &script);
    // Runs every statement of the file in one transaction; throws BuildError on the first failure.
    static void runFile(QSqlDatabase db, const QString &path);

private:
    static void runAll(QSqlDatabase db, const QStringList &statements, const QString &path);
};
