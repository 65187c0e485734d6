#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class QSqlDatabase;

// The few pieces of statement text that differ between database engines, for the statements
// the account grid issues: how a row is keyed, how a page is cut, how a text is searched for.
// Everything above the store asks these, never the engine.
class SqlDialect
{
public:
    // Sets up a newly opened connection for the statements below. Throws AppError.
    static void prepare(QSqlDatabase &db);

    // The expression naming a row's key in a table; keys are whole numbers, ascending with
    // storage order.
    static QString rowKey();
    // " LIMIT n" or the engine's way of keeping the first n rows.
    static QString limit(int count);

    // A condition, with '?' marks, true where one of the quoted fields holds the text (ASCII
    // letters in any case); values gives what to bind to its marks, in order.
    struct Condition
    {
        QString text;
        QVariantList values;
    };
    static Condition anyContains(const QStringList &quotedFields, const QString &text);
};
