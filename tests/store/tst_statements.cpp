/*
 * Checks that Statements and SqlDialect build the exact SQL text and bound values for each query
 * the store runs, on SQLite and on Qt's PostgreSQL driver. text_data pairs each builder call with
 * the text and value list it must produce, and text compares both. The other slots check that
 * table names are built from a bank code, how copyAccount replaces the number column, which search
 * texts a typed column may hold on each driver, and that a bad bank code throws AppError before
 * any text exists.
 */
#include "store/apperror.h"
#include "store/blanktext.h"
#include "store/sqldialect.h"
#include "store/statements.h"
#include "store/tablenames.h"

#include <QTest>

// Lets SqlStatement be a column type in the QTest data table; addColumn<SqlStatement> and QFETCH
// need it registered as a metatype.
Q_DECLARE_METATYPE(SqlStatement)

class StatementsTest : public QObject
{
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void tableNames_prefixTheBankCode();
    void copy_replacesOnlyTheExactNumberColumn();
    void copy_withoutNumberColumnKeepsEveryValue();
    void mayContain_typedColumnsOnServer_data();
    void mayContain_typedColumnsOnServer();
    void badBankCode_isRefusedBeforeAnyText_data();
    void badBankCode_isRefusedBeforeAnyText();
};

// Each row holds a built statement, its expected text and its bound values in placeholder order.
// User data such as "O'Brien" never reaches the text, only the value list, so no quoting of it is
// checked.
void StatementsTest::text_data()
{
    QTest::addColumn<SqlStatement>("statement");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariantList>("values");

    const QString b = QStringLiteral("B01");
    const QStringList fields{QStringLiteral("户名"), QStringLiteral("indexID"),
                             QStringLiteral("余额")};
    // SQLite: the program's fixed names bare, the rowid as row key.
    const SqlDialect &d = SqlDialect::forDriver("QSQLITE");
    // The row key handed to builders that order or address single rows; on SQLite it is the
    // implicit rowid.
    const QString key = QStringLiteral("rowid");
    QTest::newRow("last bank") << Statements::selectLastBank(d) << "SELECT * FROM T_LastBank"
                               << QVariantList{};
    // Given a key, the menu is ordered by it; the corporate row below passes no key and gets no
    // ORDER BY.
    QTest::newRow("private menu") << Statements::selectMenu(d, 1, key)
                                  << "SELECT * FROM T_Menu WHERE F_TYPE=? ORDER BY rowid"
                                  << QVariantList{1};
    QTest::newRow("corporate menu")
        << Statements::selectMenu(d, 2) << "SELECT * FROM T_Menu WHERE F_TYPE=?" << QVariantList{2};
    // Offset 96 and limit 48 are written into the text as literals, while only the menu type is
    // bound.
    QTest::newRow("menu slice")
        << Statements::selectMenuSlice(d, 2, 96, 48, key)
        << "SELECT * FROM T_Menu WHERE F_TYPE=? ORDER BY rowid LIMIT 48 OFFSET 96"
        << QVariantList{2};
    // The name is compared after trimming every character of BlankText::characters(), which is
    // bound as the second value, so the name itself is bound only once and last.
    QTest::newRow("menu lookup")
        << Statements::lookupMenuEntry(d, 1, "O'Brien银行", key)
        << "SELECT F_BankName,F_BankSQL FROM T_Menu WHERE F_TYPE=? AND trim(F_BankName,?)=? "
           "ORDER BY rowid"
        << QVariantList{1, BlankText::characters(), "O'Brien银行"};
    // The update touches a single row of T_LastBank: the one the LIMIT 1 subquery picks by rowid.
    QTest::newRow("last bank update")
        << Statements::updateLastBank(d, "甲银行", b)
        << "UPDATE T_LastBank SET F_BankName=?,F_BankCode=? WHERE rowid=(SELECT rowid FROM "
           "T_LastBank LIMIT 1)"
        << QVariantList{"甲银行", b};
    QTest::newRow("last bank insert")
        << Statements::insertLastBank(d, "O'Brien", b) << "INSERT INTO T_LastBank VALUES(?,?)"
        << QVariantList{"O'Brien", b};
    // On SQLite the name matches regardless of letter case and views count too; the server row
    // further down compares within current_schema() only.
    QTest::newRow("table exists")
        << d.tableExists("帐户_B01")
        << "SELECT 1 FROM sqlite_master WHERE type IN ('table','view') AND name=? COLLATE NOCASE "
           "LIMIT 1"
        << QVariantList{"帐户_B01"};
    // An empty 备注 is bound so the INSERT has a value list; SQLite's new rowid is not returned by
    // the text here, unlike the server's RETURNING.
    QTest::newRow("new account") << Statements::insertAccount(d, b, key)
                                 << "INSERT INTO \"帐户_B01\" (备注) VALUES (?)"
                                 << QVariantList{QString("")};
    // Arguments are rowid 7 then number 11, but the values follow the placeholders: 11 for SET,
    // then 7 for WHERE.
    QTest::newRow("number new account")
        << Statements::setAccountNumber(d, b, key, 7, 11)
        << "UPDATE \"帐户_B01\" SET indexID=? WHERE rowid=?" << QVariantList{11, 7};
    QTest::newRow("money settings of new account")
        << Statements::insertMoneyConfig(d, b, 11)
        << "INSERT INTO T_MoneyConfig (F_BankCode,indexID) VALUES (?,?)" << QVariantList{b, 11};
    // SQLite columns can hold text in an integer column, so only integer-typed values count toward
    // the maximum; the server row has no such filter.
    QTest::newRow("largest number")
        << Statements::maxAccountNumber(d, b)
        << "SELECT MAX(indexID) AS INDEXID FROM \"帐户_B01\" WHERE typeof(indexID)='integer'"
        << QVariantList{};
    QTest::newRow("number of a row")
        << Statements::accountNumber(d, b, key, 7)
        << "SELECT indexID FROM \"帐户_B01\" WHERE rowid=?" << QVariantList{7};
    // Every listed field is quoted and copied from itself, except the one named "indexID", which
    // takes the bound new number 11; the source row is chosen by number 3.
    QTest::newRow("copy account")
        << Statements::copyAccount(d, b, key, fields, "indexID", 11, 3)
        << "INSERT INTO \"帐户_B01\" (\"户名\",\"indexID\",\"余额\") SELECT \"户名\",?,\"余额\" "
           "FROM \"帐户_B01\" WHERE indexID=?"
        << QVariantList{11, 3};
    QTest::newRow("first statement line")
        << Statements::firstStatementLine(d, b, 3)
        << "SELECT * FROM \"帐户明细_B01\" WHERE indexID=? LIMIT 1" << QVariantList{3};
    // The same substitution for lines: "indexID" becomes ? bound to 11, other columns copy across,
    // and all lines of account 3 are selected.
    QTest::newRow("copy statement lines")
        << Statements::copyStatementLines(d, b, {"indexID", "金额"}, 11, 3)
        << "INSERT INTO \"帐户明细_B01\" (\"indexID\",\"金额\") SELECT ?,\"金额\" FROM "
           "\"帐户明细_B01\" WHERE indexID=?"
        << QVariantList{11, 3};
    QTest::newRow("first money settings")
        << Statements::firstMoneyConfig(d, 3)
        << "SELECT * FROM T_MoneyConfig  WHERE indexID=? LIMIT 1" << QVariantList{3};
    // Money settings are also restricted by bank code, so the values come as 11, the bank code,
    // then 3.
    QTest::newRow("copy money settings")
        << Statements::copyMoneyConfig(d, b, {"F_BankCode", "indexID", "月费"}, 11, 3)
        << "INSERT INTO T_MoneyConfig (\"F_BankCode\",\"indexID\",\"月费\") SELECT "
           "\"F_BankCode\",?,\"月费\" FROM T_MoneyConfig WHERE F_BankCode=? AND indexID=?"
        << QVariantList{11, b, 3};
    QTest::newRow("delete account") << Statements::deleteAccount(b, key, 42)
                                    << "DELETE FROM \"帐户_B01\" WHERE rowid=?" << QVariantList{42};
    QTest::newRow("delete money settings")
        << Statements::deleteMoneyConfig(d, b, 5)
        << "DELETE FROM T_MoneyConfig WHERE F_BankCode=? AND indexID=?" << QVariantList{b, 5};
    QTest::newRow("delete statement lines")
        << Statements::deleteStatementLines(d, b, 5)
        << "DELETE FROM \"帐户明细_B01\" WHERE indexID=?" << QVariantList{5};
    // The rowids go as one bound JSON array read through json_each, so the text stays the same for
    // any count: {3,4} binds "[3,4]". The server row binds "{3,4}" cast to bigint[] instead.
    QTest::newRow("count statement lines")
        << Statements::countStatementLines(d, b, key, {3, 4})
        << "SELECT count(*) FROM \"帐户明细_B01\" WHERE indexID IN (SELECT indexID FROM "
           "\"帐户_B01\" WHERE rowid IN (SELECT value FROM json_each(?)))"
        << QVariantList{"[3,4]"};
    QTest::newRow("statement lines")
        << Statements::statementLines(d, b, key, 5)
        << "SELECT * FROM \"帐户明细_B01\" WHERE indexID=? ORDER BY rowid" << QVariantList{5};
    QTest::newRow("new statement line")
        << Statements::insertStatementLine(d, b, key, 5)
        << "INSERT INTO \"帐户明细_B01\" (indexID) VALUES (?)" << QVariantList{5};
    QTest::newRow("delete statement line")
        << Statements::deleteStatementLine(d, b, key, 42, 5)
        << "DELETE FROM \"帐户明细_B01\" WHERE rowid=? AND indexID=?" << QVariantList{42, 5};
    // A column name holding a double quote gets it doubled inside the quotes: a"b becomes "a""b".
    QTest::newRow("statement totals")
        << Statements::statementTotals(d, b, {"金额", "a\"b"}, 5)
        << "SELECT count(*),SUM(\"金额\"),SUM(\"a\"\"b\") FROM \"帐户明细_B01\" WHERE indexID=?"
        << QVariantList{5};
    // Picks one line: dated rows before undated ones, the latest date first, and the highest rowid
    // to break ties.
    QTest::newRow("closing line")
        << Statements::closingLine(d, b, {"余额"}, "日期", key, 5)
        << "SELECT \"余额\" FROM \"帐户明细_B01\" WHERE indexID=? ORDER BY CASE WHEN \"日期\" IS "
           "NULL THEN 1 ELSE 0 END,\"日期\" DESC,rowid DESC LIMIT 1"
        << QVariantList{5};
    // With no date column only the rowid decides, so the newest row is taken.
    QTest::newRow("closing line without a date")
        << Statements::closingLine(d, b, {"余额"}, {}, key, 5)
        << "SELECT \"余额\" FROM \"帐户明细_B01\" WHERE indexID=? ORDER BY rowid DESC LIMIT 1"
        << QVariantList{5};
    // The statement-line grid's keys: only the account's, its number bound first.
    const RowFilter account{"indexID", 5};
    const QString t = QStringLiteral("帐户明细_B01");
    // Descending order on 日期 with the row key as a tiebreak; the filter column is quoted even on
    // SQLite, and its value 5 is the only binding.
    QTest::newRow("filtered keys")
        << Statements::accountKeys(d, t, key, "日期", true, account)
        << "SELECT rowid FROM \"帐户明细_B01\" WHERE \"indexID\"=? ORDER BY \"日期\" DESC,rowid"
        << QVariantList{5};
    // Keyset paging: rows whose key is above 7, at most 200 of them. The filter value 5 is bound
    // before the key 7 because it comes first in the text.
    QTest::newRow("filtered keys after")
        << Statements::accountKeysAfter(d, t, key, 7, 200, account)
        << "SELECT rowid FROM \"帐户明细_B01\" WHERE \"indexID\"=? AND rowid>? ORDER BY rowid "
           "LIMIT 200"
        << QVariantList{5, 7};
    // On SQLite the find calls the function velmora_contains with the text and each column; the
    // filter is bound first, then the text.
    QTest::newRow("filtered find") << Statements::findAccountRows(d, t, key, {"摘要"}, "x", account)
                                   << "SELECT rowid FROM \"帐户明细_B01\" WHERE \"indexID\"=? AND "
                                      "velmora_contains(?,\"摘要\") "
                                      "ORDER BY rowid"
                                   << QVariantList{5, "x"};

    // The server: every name quoted (it keeps its letter case only so), the table's key column
    // as row key, the new row's key returned by the INSERT.
    const SqlDialect &pg = SqlDialect::forDriver("QPSQL");
    // The server's key is passed already quoted and goes into the text unchanged.
    const QString id = QStringLiteral("\"ID\"");
    QTest::newRow("server: menu lookup")
        << Statements::lookupMenuEntry(pg, 1, "O'Brien银行", "\"velmora_key\"")
        << "SELECT \"F_BankName\",\"F_BankSQL\" FROM \"T_Menu\" WHERE \"F_TYPE\"=? AND "
           "btrim(\"F_BankName\",?)=? ORDER BY \"velmora_key\""
        << QVariantList{1, BlankText::characters(), "O'Brien银行"};
    // The server has no rowid, so ctid picks the single row to update.
    QTest::newRow("server: last bank update")
        << Statements::updateLastBank(pg, "甲银行", b)
        << "UPDATE \"T_LastBank\" SET \"F_BankName\"=?,\"F_BankCode\"=? WHERE ctid=(SELECT "
           "ctid FROM \"T_LastBank\" LIMIT 1)"
        << QVariantList{"甲银行", b};
    QTest::newRow("server: table exists")
        << pg.tableExists("帐户_B01")
        << "SELECT 1 FROM information_schema.tables WHERE table_schema=current_schema() AND "
           "table_name=? LIMIT 1"
        << QVariantList{"帐户_B01"};
    // RETURNING hands back the new row's key from the INSERT itself.
    QTest::newRow("server: new account")
        << Statements::insertAccount(pg, b, id)
        << "INSERT INTO \"帐户_B01\" (\"备注\") VALUES (?) RETURNING \"ID\""
        << QVariantList{QString("")};
    QTest::newRow("server: largest number")
        << Statements::maxAccountNumber(pg, b)
        << "SELECT MAX(\"indexID\") AS \"INDEXID\" FROM \"帐户_B01\"" << QVariantList{};
    // The bound new number is cast to bigint in the SELECT list, and the new row's key is
    // returned.
    QTest::newRow("server: copy account")
        << Statements::copyAccount(pg, b, id, fields, "indexID", 11, 3)
        << "INSERT INTO \"帐户_B01\" (\"户名\",\"indexID\",\"余额\") SELECT \"户名\",CAST(? AS "
           "bigint),\"余额\" FROM \"帐户_B01\" WHERE \"indexID\"=? RETURNING \"ID\""
        << QVariantList{11, 3};
    QTest::newRow("server: count statement lines")
        << Statements::countStatementLines(pg, b, id, {3, 4})
        << "SELECT count(*) FROM \"帐户明细_B01\" WHERE \"indexID\" IN (SELECT \"indexID\" FROM "
           "\"帐户_B01\" WHERE \"ID\"=ANY(CAST(? AS bigint[])))"
        << QVariantList{"{3,4}"};
    QTest::newRow("server: new statement line")
        << Statements::insertStatementLine(pg, b, "\"velmora_key\"", 5)
        << "INSERT INTO \"帐户明细_B01\" (\"indexID\") VALUES (?) RETURNING \"velmora_key\""
        << QVariantList{5};
    // Rows without a value sort first going up, as on SQLite.
    QTest::newRow("server: sorted keys")
        << Statements::accountKeys(pg, t, id, "日期", false, account)
        << "SELECT \"ID\" FROM \"帐户明细_B01\" WHERE \"indexID\"=? ORDER BY \"日期\" ASC "
           "NULLS FIRST,\"ID\""
        << QVariantList{5};
    // The text is a pattern there: its own wildcards and escape character are escaped.
    QTest::newRow("server: find")
        << Statements::findAccountRows(pg, t, id, {"摘要", "金额"}, "5%_\\x", account)
        << "SELECT \"ID\" FROM \"帐户明细_B01\" WHERE \"indexID\"=? AND (CAST(\"摘要\" AS text) "
           "ILIKE ? ESCAPE '\\' OR CAST(\"金额\" AS text) ILIKE ? ESCAPE '\\') ORDER BY \"ID\""
        << QVariantList{5, "%5\\%\\_\\\\x%", "%5\\%\\_\\\\x%"};
    // Nothing to fold: the cheaper LIKE.
    QTest::newRow("server: find without letters")
        << Statements::findNextAccount(pg, t, id, {"摘要"}, "客户9", 9, true)
        << "SELECT \"ID\" FROM \"帐户明细_B01\" WHERE \"ID\">? AND (CAST(\"摘要\" AS text) LIKE ? "
           "ESCAPE '\\') ORDER BY \"ID\" LIMIT 1"
        << QVariantList{9, "%客户9%"};
    // With no columns to search the condition is the literal false, so the query stays valid and
    // finds nothing; only the start key 9 is bound.
    QTest::newRow("server: find in no column")
        << Statements::findNextAccount(pg, t, id, {}, "x", 9, true)
        << "SELECT \"ID\" FROM \"帐户明细_B01\" WHERE \"ID\">? AND false ORDER BY \"ID\" LIMIT 1"
        << QVariantList{9};
}

// Values are compared through toString, so an int and a qint64 holding 11 count as equal; the size
// check catches missing or extra bindings.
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

// The bank code follows a fixed prefix for each of the two table kinds.
void StatementsTest::tableNames_prefixTheBankCode()
{
    QCOMPARE(TableNames::accountTable("B01"), QStringLiteral("帐户_B01"));
    QCOMPARE(TableNames::statementLineTable("B01"), QStringLiteral("帐户明细_B01"));
}

// Only a field equal to "indexID" in exact letter case is replaced: "IndexID" and "OLDINDEXID" are
// copied as they are, and a"b is quoted with its quote doubled.
void StatementsTest::copy_replacesOnlyTheExactNumberColumn()
{
    const SqlStatement s =
        Statements::copyAccount(SqlDialect::forDriver("QSQLITE"), "B01", "rowid",
                                {"OLDINDEXID", "IndexID", "a\"b"}, "indexID", 11, 3);
    QCOMPARE(s.text, QStringLiteral("INSERT INTO \"帐户_B01\" (\"OLDINDEXID\",\"IndexID\","
                                    "\"a\"\"b\") SELECT \"OLDINDEXID\",?,\"a\"\"b\" FROM "
                                    "\"帐户_B01\" WHERE indexID=?"));
}

// With an empty number column every field copies its own value, and only the source number 4 is
// bound, as a qint64.
void StatementsTest::copy_withoutNumberColumnKeepsEveryValue()
{
    const SqlStatement s = Statements::copyAccount(SqlDialect::forDriver("QSQLITE"), "C01", "rowid",
                                                   {"户名", "备注"}, {}, 0, 4);
    QCOMPARE(s.text, QStringLiteral("INSERT INTO \"帐户_C01\" (\"户名\",\"备注\") SELECT "
                                    "\"户名\",\"备注\" FROM \"帐户_C01\" WHERE indexID=?"));
    QCOMPARE(s.values, QVariantList{qint64(4)});
}

// Each row gives a field kind, a search text and whether a server column of that kind could hold
// it. Currency takes only signs, digits and a point; dates and times refuse digit runs longer than
// the server writes; yes/no takes pieces of true or false in either case, not 1.
void StatementsTest::mayContain_typedColumnsOnServer_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("server"); // SQLite's columns may hold any text
    using K = FieldKind;
    QTest::newRow("money, digits") << int(K::Currency) << "-12.50" << true;
    QTest::newRow("money, letters") << int(K::Currency) << "1e5" << false;
    QTest::newRow("money, Chinese") << int(K::Currency) << "客户" << false;
    QTest::newRow("date-time, date and time") << int(K::DateTime) << "2024-02-29 08:05" << true;
    QTest::newRow("date-time, ISO T") << int(K::DateTime) << "29T08" << false;
    // The longest digit runs the server writes: a timestamp's year (to 294276) and
    // microseconds, a date's year (to 5874897).
    QTest::newRow("date-time, microseconds") << int(K::DateTime) << "123456" << true;
    QTest::newRow("date-time, account number") << int(K::DateTime) << "6222021234567" << false;
    QTest::newRow("date-time, seven digits in a date") << int(K::DateTime) << "1-2024020" << false;
    QTest::newRow("date, digits") << int(K::Date) << "02-29" << true;
    // Seven digits fit a date's year, but eight do not, as the next row shows.
    QTest::newRow("date, the latest year") << int(K::Date) << "5874897" << true;
    QTest::newRow("date, eight digits") << int(K::Date) << "20240229" << false;
    QTest::newRow("time, seven digits") << int(K::Time) << "1234567" << false;
    QTest::newRow("time, digits") << int(K::Time) << "08:05:09.5" << true;
    QTest::newRow("yes/no, part of true") << int(K::Boolean) << "RU" << true;
    QTest::newRow("yes/no, part of false") << int(K::Boolean) << "als" << true;
    QTest::newRow("yes/no, 1") << int(K::Boolean) << "1" << false;
    QTest::newRow("other, anything") << int(K::Other) << "客户 e+5" << true;
}

void StatementsTest::mayContain_typedColumnsOnServer()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(bool, server);
    // The kind travels as int in the data table and is turned back into FieldKind here.
    QCOMPARE(SqlDialect::forDriver("QPSQL").mayContain(FieldKind(kind), text), server);
    // SQLite must accept every row, whatever the kind.
    QVERIFY(SqlDialect::forDriver("QSQLITE").mayContain(FieldKind(kind), text));
}

// Codes that are empty, blank, or hold dots, slashes, quotes, a newline or a NUL character.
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
    // The NUL is built with QChar(0), since a string literal would end at it.
    QTest::newRow("nul") << QString(QStringLiteral("B0") + QChar(0) + "1");
}

void StatementsTest::badBankCode_isRefusedBeforeAnyText()
{
    QFETCH(QString, code);
    // Both the table-name helper and a statement builder must throw, so no SQL text is ever made
    // from such a code.
    QVERIFY_THROWS_EXCEPTION(AppError, TableNames::accountTable(code));
    QVERIFY_THROWS_EXCEPTION(
        AppError, Statements::deleteStatementLines(SqlDialect::forDriver("QSQLITE"), code, 1));
}

// Runs the test without a GUI application object.
QTEST_GUILESS_MAIN(StatementsTest)
#include "tst_statements.moc"
