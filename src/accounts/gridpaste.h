#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class AccountTableModel;

// A tab-separated block pasted onto the grid from its current cell, as the grid's copy (or a
// spreadsheet) writes it. Each cell is read as typing into its editor reads it; the whole block
// is checked before anything is written, then written all or nothing.
class GridPaste
{
public:
    // Lines of cells; a quoted cell (a tab, a line break or a quote inside) is unquoted. A final
    // line break ends the last line rather than adding an empty one.
    static QList<QStringList> cells(const QString &text);

    // Onto the rows from `row` down and the given columns (those on screen from the current
    // one). Empty when it was written, else what the user is told: nothing was.
    static QString paste(AccountTableModel *model, int row, const QList<int> &columns,
                         const QString &text);
};
