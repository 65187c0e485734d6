/*
 * Checks that the delivered catalogue and accounts databases fit together, collecting every fault
 * rather than stopping at the first. run() keeps a fixed order. T_LastBank and T_Menu come first,
 * and T_Menu's bank lists fill m_listed with the codes they name. Only then are each listed bank's
 * account, statement and T_MoneyConfig rows checked, then T_MoneyConfig's banks against the
 * account tables, then each cell file's keys against its bank's columns. Any fault ends the build
 * in one BuildError that lists them all; otherwise m_notes is returned.
 */
#include "datacheck.h"

#include "builderror.h"
#include "cardicon.h"
#include "textfiles.h"

#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Only keys in the section of this name count as cell keys.
const QString CellSection = QStringLiteral("用户单元格");

QString accountTable(const QString &code)
{
    return QStringLiteral("帐户_") + code;
}

QString lineTable(const QString &code)
{
    return QStringLiteral("帐户明细_") + code;
}

// Codes reach this point only after plainCode(), directly or through m_listed, so the name holds
// no quote that would need doubling.
QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

bool plainCode(const QString &code)
{
    // Accepts only a non-empty run of ASCII letters and digits, so an empty code fails as well.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]+$"));
    return plain.match(code).hasMatch();
}

QStringList cellKeys(const QString &text)
{
    QStringList keys;
    QString section;
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        // "[ X ]" opens section X, between '[' and the last ']', trimmed. Lines starting with ';'
        // are comments. "A = 1" gives key A, the trimmed text before the first '='.
        if (line.startsWith(QLatin1Char('[')) && line.contains(QLatin1Char(']')))
            section = line.mid(1, line.lastIndexOf(QLatin1Char(']')) - 1).trimmed();
        else if (section == CellSection && !line.startsWith(QLatin1Char(';')) &&
                 line.contains(QLatin1Char('=')))
            keys.append(line.section(QLatin1Char('='), 0, 0).trimmed());
    }
    return keys;
}

} // namespace

DataCheck::DataCheck(QSqlDatabase catalogue, QSqlDatabase accounts)
    : m_catalogue(catalogue), m_accounts(accounts)
{
}

QStringList DataCheck::run(const QStringList &cellSources)
{
    checkLastBank();
    checkMenu();
    // checkMenu fills m_listed, so banks are checked only after every bank list has run. A code
    // listed by several entries is checked once.
    for (auto it = m_listed.cbegin(); it != m_listed.cend(); ++it)
        checkBank(it.key());
    checkMoneyBanks();
    for (const QString &path : cellSources)
        checkCellFile(path);
    if (!m_faults.isEmpty())
        throw BuildError(QStringLiteral("the delivered data does not fit together:\n  ") +
                         m_faults.join(QStringLiteral("\n  ")));
    return m_notes;
}

void DataCheck::checkLastBank()
{
    const QSqlRecord record = m_catalogue.record(QStringLiteral("T_LastBank"));
    // Names and order are compared as well as the count of fields.
    if (record.count() != 2 || record.fieldName(0) != QLatin1String("F_BankName") ||
        record.fieldName(1) != QLatin1String("F_BankCode"))
        m_faults << QStringLiteral("T_LastBank must have F_BankName, F_BankCode, in this order");
    QSqlQuery query(m_catalogue);
    // A failing count query is reported as the same fault.
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM T_LastBank")) || !query.next() ||
        query.value(0).toInt() != 0)
        m_faults << QStringLiteral("T_LastBank must be delivered empty");
}

void DataCheck::checkMenu()
{
    QSqlQuery query(m_catalogue);
    if (!query.exec(QStringLiteral(
            "SELECT F_TYPE, F_BankName, F_BankSQL, F_Image FROM T_Menu ORDER BY rowid"))) {
        m_faults << QStringLiteral("T_Menu: ") + query.lastError().text();
        return;
    }
    while (query.next()) {
        const QString entry = query.value(1).toString();
        const int type = query.value(0).toInt();
        if (type != 1 && type != 2)
            m_faults << QStringLiteral("%1: F_TYPE must be 1 or 2").arg(entry);
        // A name with leading or trailing spaces counts as padded.
        if (entry.isEmpty() || entry != entry.trimmed())
            m_faults << QStringLiteral("\"%1\": entry name empty or padded").arg(entry);
        // Both checks run for every row, even after an earlier fault, so one row can give several
        // faults.
        checkPicture(entry, query.value(3).toByteArray());
        checkBankList(entry, query.value(2).toString());
    }
}

void DataCheck::checkPicture(const QString &entry, const QByteArray &bytes)
{
    QImage image;
    // The bytes must start with BM and also decode as BMP; only then is the size compared with
    // CardIcon's.
    if (!bytes.startsWith("BM") || !image.loadFromData(bytes, "BMP"))
        m_faults << QStringLiteral("%1: F_Image is not a BMP file").arg(entry);
    else if (image.size() != QSize(CardIcon::Width, CardIcon::Height))
        m_faults << QStringLiteral("%1: F_Image is not 126 x 36").arg(entry);
}

void DataCheck::checkBankList(const QString &entry, const QString &sql)
{
    QSqlQuery query(m_catalogue);
    // F_BankSQL runs as written on the catalogue. Its result must have both named columns, which
    // are read by name rather than position.
    if (!query.exec(sql)) {
        m_faults << QStringLiteral("%1: bank list fails: %2").arg(entry, query.lastError().text());
        return;
    }
    const QSqlRecord record = query.record();
    if (record.indexOf(QStringLiteral("银行编码")) < 0 ||
        record.indexOf(QStringLiteral("银行名称")) < 0) {
        m_faults << QStringLiteral("%1: bank list lacks 银行编码 or 银行名称").arg(entry);
        return;
    }
    int rows = 0;
    // Every row is counted, faulty ones too, so the empty-list fault means the query returned no
    // row at all.
    for (; query.next(); ++rows) {
        const QString code = query.value(QStringLiteral("银行编码")).toString();
        // Only rows with a plain code and a non-blank name enter m_listed, so a faulty row's bank
        // is not checked further. A later entry listing the same code replaces the entry name kept
        // for messages.
        if (!plainCode(code))
            m_faults << QStringLiteral("%1: bank code \"%2\" is not plain letters and digits")
                            .arg(entry, code);
        else if (query.value(QStringLiteral("银行名称")).toString().trimmed().isEmpty())
            m_faults << QStringLiteral("%1: bank %2 has no name").arg(entry, code);
        else
            m_listed.insert(code, entry);
    }
    if (rows == 0)
        m_faults << QStringLiteral("%1: bank list is empty").arg(entry);
}

void DataCheck::checkBank(const QString &code)
{
    const QStringList tables = m_accounts.tables();
    // The demo data is whole: every bank it lists opens with accounts. A bank without tables
    // is a test fixture's case, never the delivered data's.
    if (!tables.contains(accountTable(code))) {
        m_faults << QStringLiteral("bank %1 (listed by %2) has no account table")
                        .arg(code, m_listed.value(code));
        return;
    }
    // The three account-table checks stop at the first failure, since the counts need indexID to
    // exist.
    const QSqlRecord record = m_accounts.record(accountTable(code));
    if (record.indexOf(QStringLiteral("indexID")) < 0 || record.indexOf(QStringLiteral("备注")) < 0)
        m_faults << QStringLiteral("%1 lacks indexID or 备注").arg(accountTable(code));
    else if (count(QStringLiteral("SELECT COUNT(*) - COUNT(DISTINCT indexID) FROM %1")
                       .arg(quoted(accountTable(code)))) != 0)
        m_faults << QStringLiteral("%1: indexID missing or repeated").arg(accountTable(code));
    else if (count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(quoted(accountTable(code)))) == 0)
        m_faults << QStringLiteral("%1 has no accounts").arg(accountTable(code));
    // The statement table is checked whether or not the account table passed, and checkMoney
    // always runs.
    if (!tables.contains(lineTable(code)))
        m_faults
            << QStringLiteral("bank %1 has an account table but no %2").arg(code, lineTable(code));
    else
        checkLines(code);
    checkMoney(code);
}

void DataCheck::checkLines(const QString &code)
{
    // NULL indexIDs are counted explicitly, because NOT IN does not match them.
    const int orphans = count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE indexID IS NULL OR "
                                             "indexID NOT IN (SELECT indexID FROM %2)")
                                  .arg(quoted(lineTable(code)), quoted(accountTable(code))));
    if (orphans != 0)
        m_faults << QStringLiteral("%1: %2 lines without their account")
                        .arg(lineTable(code))
                        .arg(orphans);
}

void DataCheck::checkMoney(const QString &code)
{
    // Counts accounts that have zero, or two or more, T_MoneyConfig rows for this bank. The code
    // is bound as a value, while the table name is pasted into the text.
    const int unset = count(QStringLiteral("SELECT COUNT(*) FROM %1 AS a WHERE (SELECT COUNT(*) "
                                           "FROM T_MoneyConfig AS m WHERE m.F_BankCode = ? AND "
                                           "m.indexID = a.indexID) <> 1")
                                .arg(quoted(accountTable(code))),
                            code);
    if (unset != 0)
        m_faults << QStringLiteral("bank %1: %2 accounts without exactly one T_MoneyConfig row")
                        .arg(code)
                        .arg(unset);
    // The reverse direction: money rows of this bank whose indexID has no account.
    const int orphans = count(QStringLiteral("SELECT COUNT(*) FROM T_MoneyConfig WHERE "
                                             "F_BankCode = ? AND indexID NOT IN "
                                             "(SELECT indexID FROM %1)")
                                  .arg(quoted(accountTable(code))),
                              code);
    if (orphans != 0)
        m_faults << QStringLiteral("bank %1: %2 T_MoneyConfig rows without their account")
                        .arg(code)
                        .arg(orphans);
}

void DataCheck::checkMoneyBanks()
{
    QSqlQuery query(m_accounts);
    if (!query.exec(QStringLiteral("SELECT DISTINCT F_BankCode FROM T_MoneyConfig"))) {
        m_faults << QStringLiteral("T_MoneyConfig: ") + query.lastError().text();
        return;
    }
    while (query.next()) {
        const QString code = query.value(0).toString();
        // Any code that has money rows but no account table is a fault, whether any list names it
        // or not.
        if (!m_accounts.tables().contains(accountTable(code)))
            m_faults << QStringLiteral("T_MoneyConfig has rows of bank %1, which has no accounts")
                            .arg(code);
    }
}

void DataCheck::checkCellFile(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const QLatin1String suffix("Cell.ini");
    // A file named ABCCell.ini gives code ABC. A name without the suffix gives an empty code,
    // which plainCode() rejects.
    const QString code = name.endsWith(suffix) ? name.chopped(suffix.size()) : QString();
    if (!plainCode(code)) {
        m_faults << QStringLiteral("%1: a cell file is named <bank code>Cell.ini").arg(name);
        return;
    }
    // Without an account table the record is empty, so every key such a file names becomes a
    // fault.
    const QSqlRecord record = m_accounts.record(accountTable(code));
    const QStringList keys = cellKeys(TextFiles::readUtf8(path));
    // A file with no keys in the cell section is a fault too.
    if (keys.isEmpty())
        m_faults << QStringLiteral("%1 hides nothing").arg(name);
    for (const QString &key : keys) {
        if (record.indexOf(key) < 0)
            m_faults << QStringLiteral("%1 names %2, which %3 does not have")
                            .arg(name, key, accountTable(code));
    }
}

int DataCheck::count(const QString &sql, const QString &code)
{
    QSqlQuery query(m_accounts);
    query.prepare(sql);
    // A null code binds nothing, for statements that have no placeholder.
    if (!code.isNull())
        query.addBindValue(code);
    if (!query.exec() || !query.next()) {
        // A failed statement becomes a fault of its own, with the statement text, and counts as 0.
        m_faults << sql + QStringLiteral(": ") + query.lastError().text();
        return 0;
    }
    return query.value(0).toInt();
}
