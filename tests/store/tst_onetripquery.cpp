/*
 * Checks OneTripQuery::inlined against a table of cases. Each row gives a statement with ? marks,
 * the values for those marks, and either the text with the values written in or an empty string
 * when the values must stay bound.
 */
#include "store/onetripquery.h"

#include <QTest>

// Only whole numbers may be written into a statement's text; anything else stays bound.
class OneTripQueryTest : public QObject
{
    Q_OBJECT

private slots:
    void inlined_data();
    void inlined();
};

void OneTripQueryTest::inlined_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("inlined"); // empty: bound as usual

    QTest::newRow("numbers") << "SELECT a FROM t WHERE b=? AND c<=?" << QVariantList{qint64(-7), 12}
                             << "SELECT a FROM t WHERE b=-7 AND c<=12";
    QTest::newRow("a list of keys")
        << "SELECT 1 WHERE k=ANY(CAST(? AS bigint[]))" << QVariantList{"{1,-2,30}"}
        << "SELECT 1 WHERE k=ANY(CAST('{1,-2,30}' AS bigint[]))";
    QTest::newRow("an empty list") << "SELECT ?" << QVariantList{"{}"} << "SELECT '{}'";
    // A ? inside a double-quoted name, or inside single-quoted text with its doubled '' quote, is
    // only a character and not a place for a value, so only the last ? takes the 5.
    QTest::newRow("marks in quotes are characters")
        << "SELECT \"a?b\", 'it''s?' FROM \"t?\" WHERE x=?" << QVariantList{5}
        << "SELECT \"a?b\", 'it''s?' FROM \"t?\" WHERE x=5";
    // Text, a list holding anything besides whole numbers, a real number and a null all expect an
    // empty string, so each of them stays bound.
    QTest::newRow("text") << "SELECT ?" << QVariantList{"1'; DROP TABLE t; --"} << "";
    QTest::newRow("a list with text") << "SELECT ?" << QVariantList{"{1,2);--}"} << "";
    QTest::newRow("a real number") << "SELECT ?" << QVariantList{1.5} << "";
    QTest::newRow("no value") << "SELECT ?" << QVariantList{QVariant()} << "";
    // When the number of marks and the number of values differ in either direction, the whole
    // statement stays bound and nothing is written in.
    QTest::newRow("too few values") << "SELECT ?, ?" << QVariantList{1} << "";
    QTest::newRow("too many values") << "SELECT ?" << QVariantList{1, 2} << "";
}

void OneTripQueryTest::inlined()
{
    QFETCH(QString, text);
    QFETCH(QVariantList, values);
    QFETCH(QString, inlined);
    // The statement text and its values go in together, braced into one argument.
    QCOMPARE(OneTripQuery::inlined({text, values}), inlined);
}

QTEST_GUILESS_MAIN(OneTripQueryTest)
#include "tst_onetripquery.moc"
