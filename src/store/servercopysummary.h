#pragma once

#include "store/rewrittenstatement.h"

#include <QList>
#include <QString>

// What a copy to the server did, for the settings dialog.
class ServerCopySummary
{
public:
    struct Table
    {
        QString schema;
        QString name;
        qint64 rows = 0;
    };
    using Statement = RewrittenStatement;

    QList<Table> tables;
    int pictures = 0;
    QList<Statement> statementsRewritten;
    QList<Statement> statementsFailing;

    qint64 totalRows() const;
    QString text() const;
};
