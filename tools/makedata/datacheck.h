#pragma once

#include <QMap>
#include <QSqlDatabase>
#include <QStringList>

// Checks that the freshly built files fit together before they are put in place: every bank
// list runs and names its banks, every account has its money settings and no statement line
// lost its account, every picture loads, every cell file names a real column.
class DataCheck
{
public:
    DataCheck(QSqlDatabase catalogue, QSqlDatabase accounts);

    // Throws BuildError naming every fault. Returns notes on gaps that are allowed, such as a
    // listed bank that has no tables yet.
    QStringList run(const QStringList &cellSources);

private:
    void checkLastBank();
    void checkMenu();
    void checkPicture(const QString &entry, const QByteArray &bytes);
    void checkBankList(const QString &entry, const QString &sql);
    void checkBank(const QString &code);
    void checkLines(const QString &code);
    void checkMoney(const QString &code);
    void checkMoneyBanks();
    void checkCellFile(const QString &path);
    int count(const QString &sql, const QString &code = {});

    QSqlDatabase m_catalogue;
    QSqlDatabase m_accounts;
    QMap<QString, QString> m_listed; // bank code -> catalogue entry that lists it
    QStringList m_faults;
    QStringList m_notes;
};
