#pragma once

#include <QStringList>
#include <memory>

class QTableView;
class TBankOptionForm;

// Opens an account list as its openers do, shown and active, for tests that drive it.
class AccountWindow
{
public:
    static std::unique_ptr<TBankOptionForm> open(const QString &bankCode);
    // Column titles in the order the grid shows them, hidden columns left out.
    static QStringList shownTitles(const QTableView *grid);
};
