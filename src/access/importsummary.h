#pragma once

#include "store/rewrittenstatement.h"

#include <QList>
#include <QString>
#include <QStringList>

// What an import did, for the administrator's console and the import dialog.
class ImportSummary
{
public:
    struct Table
    {
        QString file;
        QString name;
        qint64 rows = 0;
    };
    using Statement = RewrittenStatement;

    QList<Table> tables;
    QStringList queriesSkipped;
    int pictures = 0;
    int unwrappedPictures = 0;
    QList<Statement> statementsChanged;
    QList<Statement> statementsFailing;
    QStringList configFiles;
    QString backupDir;

    qint64 totalRows() const;
    QString text() const;
};
