#pragma once

#include <QStringList>
#include <memory>

class QTableView;
class AccountListWindow;

// Opens an account list as its openers do, shown and active, for tests that drive it.
class AccountWindow
{
public:
    // The bank's name is "银行<code>" unless given.
    static std::unique_ptr<AccountListWindow> open(const QString &bankCode,
                                                   const QString &bankName = {});
    // Column titles in the order the grid shows them, hidden columns left out.
    static QStringList shownTitles(const QTableView *grid);
};
