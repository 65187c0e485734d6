/*
 * Opens a bank's account list only after checks pass. open first asks tableFound, which warns over
 * parent when the bank's account table is missing. It then checks the bank code, and only after
 * both runs the list window modally with no owner, returning true once the window closes.
 */
#include "accounts/accountlistopener.h"

#include "accounts/accountlistwindow.h"
#include "store/accounttable.h"
#include "store/bankcode.h"
#include "store/blanktext.h"
#include "store/connection.h"
#include "widgets/messages.h"

bool AccountListOpener::open(const Bank &bank, QWidget *parent)
{
    if (!tableFound(bank, parent))
        return false;
    BankCode::check(bank.code);
    // Without owner, as it always opened: centred on the screen, not on the window below.
    AccountListWindow window(bank);
    window.exec();
    return true;
}

void AccountListOpener::requireComplete(const Bank &bank)
{
    if (BlankText::isBlank(bank.name) || BlankText::isBlank(bank.code))
        Messages::raiseMissingParameter();
}

bool AccountListOpener::tableFound(const Bank &bank, QWidget *parent)
{
    const QString missing = AccountTable::missingText(Connection::accountsName(), bank.code);
    if (!missing.isEmpty())
        Messages::showWarning(parent, missing);
    // An empty missing text means the table was found; any other text was shown as the warning.
    return missing.isEmpty();
}
