#pragma once

#include <QDialog>

// The list of banks of one catalogue entry.
class TBankListForm : public QDialog
{
    Q_OBJECT

public:
    explicit TBankListForm(QWidget *parent = nullptr);
};
