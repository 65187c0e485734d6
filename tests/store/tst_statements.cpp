#include "store/apperror.h"
#include "store/blanktext.h"
#include "store/statements.h"

#include <QTest>

Q_DECLARE_METATYPE(SqlStatement)

class StatementsTest : public QObject
{
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void accountList_quotesTableName();
    void copy_replacesOnlyTheExactNumberColumn();
    void copy_withoutNumberColumnKeepsEveryValue();
    void badBankCode_isRefusedBeforeAnyText_data();
    void badBankCode_isRefusedBeforeAnyText();
};

void StatementsTest::text_data()
{
    QTest::addColumn<SqlStatement>("statement");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariantList>("values");

    const QString b = QStringLiteral("B01");
    const QStringList fields{QStringLiteral("户名"), QStringLiteral("indexID"),
                             QStringLiteral("余额")};
    QTest::newRow("last bank") << Statements::selectLastBank() << "SELECT * FROM T_LastBank"
                               << QVariantList{};
    QTest::newRow("private menu") << Statements::selectMenu(1)
                                  << "SELECT * FROM T_Menu WHERE F_TYPE=?" << QVariantList{1};
    QTest::newRow("corporate menu")
        << Statements::selectMenu(2) << "SELECT * FROM T_Menu WHERE F_TYPE=?" << QVariantList{2};
    QTest::newRow("menu lookup")
        << Statements::lookupMenuEntry(1, "O'Brien银行")
        << "SELECT F_BankName,F_BankSQL FROM T_Menu WHERE F_TYPE=? AND trim(F_BankName,?)=?"
        << QVariantList{1, BlankText::characters(), "O'Brien银行"};
    QTest::newRow("last bank update")
        << Statements::updateLastBank("甲银行", b)
        << "UPDATE T_LastBank SET F_BankName=?,F_BankCode=? WHERE rowid=(SELECT rowid FROM "
           "T_LastBank LIMIT 1)"
        << QVariantList{"甲银行", b};
    QTest::newRow("last bank insert")
        << Statements::insertLastBank("O'Brien", b) << "INSERT INTO T_LastBank VALUES(?,?)"
        << QVariantList{"O'Brien", b};
    QTest::newRow("table exists")
        << Statements::tableExists("帐户_B01")
        << "SELECT 1 FROM sqlite_master WHERE type IN ('table','view') AND name=? COLLATE NOCASE "
           "LIMIT 1"
        << QVariantList{"帐户_B01"};
    QTest::newRow("new account") << Statements::insertAccount(b)
                                 << "INSERT INTO \"帐户_B01\" (备注) VALUES (?)"
                                 << QVariantList{QString("")};
    QTest::newRow("number new account")
        << Statements::setAccountNumber(b, 7, 11)
        << "UPDATE \"帐户_B01\" SET indexID=? WHERE rowid=?" << QVariantList{11, 7};
    QTest::newRow("money settings of new account")
        << Statements::insertMoneyConfig(b, 11)
        << "INSERT INTO T_MoneyConfig (F_BankCode,indexID) VALUES (?,?)" << QVariantList{b, 11};
    QTest::newRow("largest number")
        << Statements::maxAccountNumber(b)
        << "SELECT MAX(INDEXID) AS INDEXID FROM \"帐户_B01\" WHERE typeof(INDEXID)='integer'"
        << QVariantList{};
    QTest::newRow("number of a row")
        << Statements::accountNumber(b, 7) << "SELECT indexID FROM \"帐户_B01\" WHERE rowid=?"
        << QVariantList{7};
    QTest::newRow("copy account")
        << Statements::copyAccount(b, fields, "indexID", 11, 3)
        << "INSERT INTO \"帐户_B01\" (\"户名\",\"indexID\",\"余额\") SELECT \"户名\",?,\"余额\" "
           "FROM \"帐户_B01\" WHERE indexID=?"
        << QVariantList{11, 3};
    QTest::newRow("first statement line")
        << Statements::firstStatementLine(b, 3)
        << "SELECT * FROM \"帐户明细_B01\" WHERE indexID=? LIMIT 1" << QVariantList{3};
    QTest::newRow("copy statement lines")
        << Statements::copyStatementLines(b, {"indexID", "金额"}, 11, 3)
        << "INSERT INTO \"帐户明细_B01\" (\"indexID\",\"金额\") SELECT ?,\"金额\" FROM "
           "\"帐户明细_B01\" WHERE indexID=?"
        << QVariantList{11, 3};
    QTest::newRow("first money settings")
        << Statements::firstMoneyConfig(3) << "SELECT * FROM T_MoneyConfig  WHERE indexID=? LIMIT 1"
        << QVariantList{3};
    QTest::newRow("copy money settings")
        << Statements::copyMoneyConfig(b, {"F_BankCode", "indexID", "月费"}, 11, 3)
        << "INSERT INTO T_MoneyConfig (\"F_BankCode\",\"indexID\",\"月费\") SELECT "
           "\"F_BankCode\",?,\"月费\" FROM T_MoneyConfig WHERE F_BankCode=? AND indexID=?"
        << QVariantList{11, b, 3};
    QTest::newRow("delete account") << Statements::deleteAccount(b, 42)
                                    << "DELETE FROM \"帐户_B01\" WHERE rowid=?" << QVariantList{42};
    QTest::newRow("delete money settings")
        << Statements::deleteMoneyConfig(b, 5)
        << "DELETE FROM T_MoneyConfig WHERE F_BankCode=? AND indexID=?" << QVariantList{b, 5};
    QTest::newRow("delete statement lines")
        << Statements::deleteStatementLines(b, 5) << "DELETE FROM \"帐户明细_B01\" WHERE indexID=?"
        << QVariantList{5};
    QTest::newRow("statement lines")
        << Statements::statementLines(b, 5) << "SELECT * FROM \"帐户明细_B01\" WHERE indexID=?"
        << QVariantList{5};
    QTest::newRow("new statement line")
        << Statements::insertStatementLine(b, 5)
        << "INSERT INTO \"帐户明细_B01\" (indexID) VALUES (?)" << QVariantList{5};
    QTest::newRow("delete statement line")
        << Statements::deleteStatementLine(b, 42, 5)
        << "DELETE FROM \"帐户明细_B01\" WHERE rowid=? AND indexID=?" << QVariantList{42, 5};
    QTest::newRow("statement totals")
        << Statements::statementTotals(b, {"金额", "a\"b"}, 5)
        << "SELECT count(*),SUM(\"金额\"),SUM(\"a\"\"b\") FROM \"帐户明细_B01\" WHERE indexID=?"
        << QVariantList{5};
    // The statement-line grid's keys: only the account's, its number bound first.
    const RowFilter account{"indexID", 5};
    const QString t = QStringLiteral("帐户明细_B01");
    QTest::newRow("filtered keys")
        << Statements::accountKeys(t, "日期", true, account)
        << "SELECT rowid FROM \"帐户明细_B01\" WHERE \"indexID\"=? ORDER BY \"日期\" DESC,rowid"
        << QVariantList{5};
    QTest::newRow("filtered keys after")
        << Statements::accountKeysAfter(t, 7, 200, account)
        << "SELECT rowid FROM \"帐户明细_B01\" WHERE \"indexID\"=? AND rowid>? ORDER BY rowid "
           "LIMIT 200"
        << QVariantList{5, 7};
    QTest::newRow("filtered find") << Statements::findAccountRows(t, {"摘要"}, "x", account)
                                   << "SELECT rowid FROM \"帐户明细_B01\" WHERE \"indexID\"=? AND "
                                      "velmora_contains(?,\"摘要\") "
                                      "ORDER BY rowid"
                                   << QVariantList{5, "x"};
}

void StatementsTest::text()
{
    QFETCH(SqlStatement, statement);
    QFETCH(QString, text);
    QFETCH(QVariantList, values);
    QCOMPARE(statement.text, text);
    QCOMPARE(statement.values.size(), values.size());
    for (int i = 0; i < values.size(); ++i)
        QCOMPARE(statement.values.at(i).toString(), values.at(i).toString());
}

void StatementsTest::accountList_quotesTableName()
{
    QCOMPARE(Statements::accountList("B01"), QStringLiteral("SELECT * FROM \"帐户_B01\""));
}

void StatementsTest::copy_replacesOnlyTheExactNumberColumn()
{
    const SqlStatement s =
        Statements::copyAccount("B01", {"OLDINDEXID", "IndexID", "a\"b"}, "indexID", 11, 3);
    QCOMPARE(s.text, QStringLiteral("INSERT INTO \"帐户_B01\" (\"OLDINDEXID\",\"IndexID\","
                                    "\"a\"\"b\") SELECT \"OLDINDEXID\",?,\"a\"\"b\" FROM "
                                    "\"帐户_B01\" WHERE indexID=?"));
}

void StatementsTest::copy_withoutNumberColumnKeepsEveryValue()
{
    const SqlStatement s = Statements::copyAccount("C01", {"户名", "备注"}, {}, 0, 4);
    QCOMPARE(s.text, QStringLiteral("INSERT INTO \"帐户_C01\" (\"户名\",\"备注\") SELECT "
                                    "\"户名\",\"备注\" FROM \"帐户_C01\" WHERE indexID=?"));
    QCOMPARE(s.values, QVariantList{qint64(4)});
}

void StatementsTest::badBankCode_isRefusedBeforeAnyText_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("empty") << "";
    QTest::newRow("blank") << "  ";
    QTest::newRow("parent folder") << "../B01";
    QTest::newRow("dots") << "B..01";
    QTest::newRow("backslash") << "B\\01";
    QTest::newRow("slash") << "B/01";
    QTest::newRow("single quote") << "B'01";
    QTest::newRow("double quote") << "B\"01";
    QTest::newRow("newline") << "B01\n";
    QTest::newRow("nul") << QString(QStringLiteral("B0") + QChar(0) + "1");
}

void StatementsTest::badBankCode_isRefusedBeforeAnyText()
{
    QFETCH(QString, code);
    QVERIFY_THROWS_EXCEPTION(AppError, Statements::accountList(code));
    QVERIFY_THROWS_EXCEPTION(AppError, Statements::deleteStatementLines(code, 1));
}

QTEST_GUILESS_MAIN(StatementsTest)
#include "tst_statements.moc"
