/*
 * Checks three things: DecimalText::fromValue, which turns a QVariant into canonical decimal text
 * or nothing; ValueText::format for currency display; and DecimalText::sum, which adds two decimal
 * strings. Expected strings are exact, so digits beyond what a double can hold must survive.
 */
#include "store/decimaltext.h"
#include "store/valuetext.h"

#include <QTest>

// Money a server keeps as numeric(19,4) passes through these as text; a digit lost here is a
// wrong balance on screen or in the table.
class DecimalTextTest : public QObject
{
    Q_OBJECT

private slots:
    // The C locale makes comma the group separator and point the decimal separator in every
    // expectation.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void fromValue_data();
    void fromValue();
    void currency_data();
    void currency();
    void sum_data();
    void sum();
};

void DecimalTextTest::fromValue_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("decimal"); // empty: refused

    // 18 significant digits, more than a double keeps exactly.
    QTest::newRow("more digits than a double")
        << QVariant("12345678901234.5678") << "12345678901234.5678";
    // Trailing and leading zeros and blanks are dropped, and a minus zero becomes 0.
    QTest::newRow("server's trailing zeros") << QVariant("0.0100") << "0.01";
    QTest::newRow("negative, leading zeros") << QVariant(" -007.50 ") << "-7.5";
    QTest::newRow("minus zero") << QVariant("-0.000") << "0";
    QTest::newRow("plus and bare point") << QVariant("+.5") << "0.5";
    // Group commas are removed and exponents are expanded: 1.5e3 becomes 1500.
    QTest::newRow("grouped") << QVariant("1,234,567.25") << "1234567.25";
    QTest::newRow("exponent") << QVariant("1.5e3") << "1500";
    // 9007199254740993 is 2^53+1, which no double holds exactly, so an integer QVariant must be
    // written from the integer.
    QTest::newRow("whole number") << QVariant(qint64(9007199254740993)) << "9007199254740993";
    // A double is written in its shortest round-trip form, 0.1 rather than a long binary
    // expansion.
    QTest::newRow("double, shortest") << QVariant(0.1) << "0.1";
    // An empty expected string means nullopt, because the check compares value_or(QString()).
    QTest::newRow("text") << QVariant("12a") << "";
    QTest::newRow("point alone") << QVariant(".") << "";
    QTest::newRow("two points") << QVariant("1.2.3") << "";
    QTest::newRow("infinite") << QVariant(qInf()) << "";
}

void DecimalTextTest::fromValue()
{
    QFETCH(QVariant, value);
    QFETCH(QString, decimal);
    const std::optional<QString> result = DecimalText::fromValue(value);
    QCOMPARE(result.value_or(QString()), decimal);
}

void DecimalTextTest::currency_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("shown");

    QTest::newRow("exact, grouped") << QVariant("12345678901234.5678") << "12,345,678,901,234.57";
    // Rounding is half away from zero on the decimal digits: -0.125 gives -0.13, and 999.995 gives
    // 1,000.00 with a new group. -0.004 gives 0.00 without a sign.
    QTest::newRow("half away from zero") << QVariant("-0.125") << "-0.13";
    QTest::newRow("carry into a new digit") << QVariant("999.995") << "1,000.00";
    QTest::newRow("rounds to zero") << QVariant("-0.004") << "0.00";
    QTest::newRow("whole") << QVariant("100") << "100.00";
    QTest::newRow("a double as before") << QVariant(1234.5) << "1,234.50";
    // Text that is not a number is shown unchanged, not as zero.
    QTest::newRow("not a number, as it is") << QVariant("n/a") << "n/a";
}

void DecimalTextTest::currency()
{
    QFETCH(QVariant, value);
    QFETCH(QString, shown);
    QCOMPARE(ValueText::format(FieldKind::Currency, value), shown);
}

void DecimalTextTest::sum_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("total");

    // Adding 0.0001 changes only the last of the 18 digits, which a double sum would lose.
    QTest::newRow("beyond a double") << "12345678901234.5678"
                                     << "0.0001"
                                     << "12345678901234.5679";
    QTest::newRow("carry into a new digit") << "999.99"
                                            << "0.01"
                                            << "1000";
    QTest::newRow("borrow") << "1000"
                            << "-0.01"
                            << "999.99";
    QTest::newRow("smaller minus larger") << "0.5"
                                          << "-12.25"
                                          << "-11.75";
    QTest::newRow("both negative") << "-1.5"
                                   << "-2.75"
                                   << "-4.25";
    QTest::newRow("to zero") << "-3.1"
                             << "3.1"
                             << "0";
}

void DecimalTextTest::sum()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, total);
    // Each pair is summed both ways, so argument order must not matter, even with mixed signs.
    QCOMPARE(DecimalText::sum(a, b), total);
    QCOMPARE(DecimalText::sum(b, a), total);
}

QTEST_GUILESS_MAIN(DecimalTextTest)
#include "tst_decimaltext.moc"
