#pragma once

#include "store/gridlayoutfile.h"

#include <QHash>
#include <QList>
#include <QStringList>

class AccountGrid;

// The account grid's columns: built once per window from the table's fields, hiding the key
// columns and those the bank's cell file names, in the order and widths of the bank's layout
// file; saved back to that file when the window closes. The statement-line grid's columns follow
// the same rules, kept in their own section of that file.
class AccountColumns
{
public:
    explicit AccountColumns(AccountGrid *grid,
                            GridLayoutFile::Grid file = GridLayoutFile::accountGrid());

    bool isBuilt() const { return m_built; }
    // One column per field of the grid's account model. Visibility and sort markers in the
    // layout file are not applied: the hiding rules stand.
    void build(const QStringList &cellFileKeys, const QString &layoutPath);
    QList<GridColumnLayout> layout() const;     // in the order on screen, hidden columns included
    void save(const QString &layoutPath) const; // throws AppError

private:
    int defaultWidth(int column) const;
    int width(int column) const;
    void setWidth(int column, int width);

    AccountGrid *m_grid;
    GridLayoutFile::Grid m_file;
    bool m_built = false;
    QHash<int, int> m_hiddenWidths; // a hidden section reports no size of its own
};
