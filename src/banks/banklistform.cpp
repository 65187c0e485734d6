/*
 * An otherwise empty dialog carrying the object name BankDialog also uses.
 */
#include "banks/banklistform.h"

TBankListForm::TBankListForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BankListForm"));
}
