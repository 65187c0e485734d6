#pragma once

#include <QObject>

class AccountRecords;
class TBankOptionForm;

// New, copy and delete as the account list window runs them: a pending edit posted first, the
// store's operation, then the list read again with the row concerned current. Failures are
// shown to the user; the database is then as it was before.
class AccountOperations : public QObject
{
    Q_OBJECT

public:
    explicit AccountOperations(TBankOptionForm *form);

    void newAccount();
    void copyAccount();
    void deleteAccount();

private:
    AccountRecords records() const;
    bool postPending();
    bool showRow(qint64 rowid);

    TBankOptionForm *m_form;
};
