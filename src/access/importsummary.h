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
    // A table taken although its rows read differ from the rows it declares.
    struct RowCount
    {
        QString file;
        QString table;
        qint64 declared = 0;
        qint64 read = 0;
    };

    QList<Table> tables;
    QStringList queriesSkipped;
    int pictures = 0;
    int unwrappedPictures = 0;
    QList<Statement> statementsChanged;
    QList<Statement> statementsFailing;
    QList<RowCount> rowCountsForced;
    QStringList configFiles;
    QString backupDir;

    qint64 totalRows() const;
    QString text() const;
};
