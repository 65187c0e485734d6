/*
 * Creates the bank's account-list dialog and only sets its object name.
 */
#include "accounts/bankoptionform.h"

TBankOptionForm::TBankOptionForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BankOptionForm"));
}
