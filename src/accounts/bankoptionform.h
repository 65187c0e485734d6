#pragma once

#include <QDialog>

// The account list of one bank.
class TBankOptionForm : public QDialog
{
    Q_OBJECT

public:
    explicit TBankOptionForm(QWidget *parent = nullptr);
};
