/*
 * Checks that SqliteNumberText writes integers and reals byte for byte as SQLite's own formatting
 * does, and that the search function installed by TextSearchFunction agrees with instr over
 * SQLite's text of each value. Fixed edge values and seeded random ones are compared with
 * sqlite3_snprintf; write returns -1 for reals it leaves to SQLite, and those are skipped. The
 * last slot installs the function in an in-memory database and counts, for many needles over an
 * untyped and a REAL column, the rows where the function and instr disagree.
 */
#include "store/sqlitenumbertext.h"
#include "store/textsearchfunction.h"

#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <cmath>
#include <cstring>
#include <sqlite3.h>

// A find of digits reads every number of the table as text. The search writes the numbers out
// itself; a digit written differently from SQLite would find an account that SQLite's text
// does not hold, or miss one that it does.
class TextSearchFunctionTest : public QObject
{
    Q_OBJECT

private slots:
    void wholeNumbers_asSqliteWritesThem();
    void realNumbers_asSqliteWritesThem();
    void realNumbers_moneyIsWrittenWithoutSqlite();
    void search_findsWhatSqlitesTextHolds();

private:
    // The reference each real is compared with: SQLite's own snprintf with the "%!.15g" format.
    static QByteArray sqliteText(double value);
    static void checkReal(double value, int *written);
};

QByteArray TextSearchFunctionTest::sqliteText(double value)
{
    char text[64];
    sqlite3_snprintf(sizeof text, text, "%!.15g", value);
    return text;
}

// A negative length means write declined the value, so it is neither counted nor compared.
// Otherwise the text must equal SQLite's exactly, and written is raised so the caller can check
// how many were handled here.
void TextSearchFunctionTest::checkReal(double value, int *written)
{
    char text[SqliteNumberText::BufferSize];
    const int length = SqliteNumberText::write(value, text);
    if (length < 0)
        return;
    ++*written;
    const QByteArray ours(text, length);
    if (ours != sqliteText(value))
        QFAIL(qPrintable(
            QStringLiteral("%1: ours %2, SQLite's %3")
                .arg(value, 0, 'g', 17)
                .arg(QString::fromLatin1(ours), QString::fromLatin1(sqliteText(value)))));
}

void TextSearchFunctionTest::wholeNumbers_asSqliteWritesThem()
{
    // Zero, single and double digits, both signs, and the two ends of qint64, where the minimum
    // cannot be negated.
    QList<qint64> values{0,
                         1,
                         -1,
                         9,
                         10,
                         -10,
                         999999,
                         std::numeric_limits<qint64>::max(),
                         std::numeric_limits<qint64>::min()};
    // A fixed seed makes the same values come back on every run.
    QRandomGenerator random(32);
    for (int i = 0; i < 20000; ++i)
        values << (qint64(random.generate64()) >> random.bounded(63));
    for (qint64 value : values) {
        char ours[SqliteNumberText::BufferSize];
        const int length = SqliteNumberText::write(value, ours);
        char theirs[64];
        sqlite3_snprintf(sizeof theirs, theirs, "%lld", static_cast<long long>(value));
        QCOMPARE(QByteArray(ours, length), QByteArray(theirs));
    }
}

void TextSearchFunctionTest::realNumbers_asSqliteWritesThem()
{
    int written = 0;
    for (double value : {0.0,
                         -0.0,
                         0.5,
                         -0.5,
                         1.0,
                         12.0,
                         0.1,
                         0.05,
                         0.0001,
                         0.00001,
                         0.000123,
                         1234.56,
                         -1234.56,
                         99999999999.99,
                         9999999999999.99,
                         1e13,
                         1e15,
                         123456789.123456,
                         0.000001,
                         1e-7,
                         2.675,
                         1.005,
                         1e40,
                         -1e300,
                         std::nextafter(0.1, 1.0),
                         std::nextafter(1234.56, 0.0)})
        checkReal(value, &written);
    QRandomGenerator random(32);
    for (int i = 0; i < 200000; ++i) {
        // Money of every size, amounts with up to eight decimals, and doubles of any bits.
        const double cents = double(qint64(random.generate64() >> random.bounded(12, 64)));
        checkReal(cents / 100, &written);
        checkReal(-cents / 100, &written);
        // Up to nine digits divided by 10 to the power 0 to 8, giving amounts with up to eight
        // decimals.
        checkReal(double(random.bounded(1000000000)) / std::pow(10.0, random.bounded(9)), &written);
        quint64 bits = random.generate64();
        double any;
        // Random bits reinterpreted as a double reach values no arithmetic above would give;
        // infinities and NaN are left out.
        std::memcpy(&any, &bits, sizeof any);
        if (std::isfinite(any))
            checkReal(any, &written);
    }
    // Each of the 200000 passes makes at least three calls, so over 400000 means write returned a
    // length for most of them.
    QVERIFY(written > 400000); // most of them were written here, not left to SQLite
}

void TextSearchFunctionTest::realNumbers_moneyIsWrittenWithoutSqlite()
{
    char text[SqliteNumberText::BufferSize];
    // Values needing no exponent and at most fifteen significant digits must be written here.
    for (double value : {0.01, 1234.5, -70.25, 12345678901.23, 0.000125})
        QVERIFY2(SqliteNumberText::write(value, text) > 0, qPrintable(QString::number(value)));
    // Exponents and more digits than 15 are SQLite's to write.
    for (double value : {1e15, 1e-5, 0.1 + 0.2, 1.0 / 3, qInf()})
        QCOMPARE(SqliteNumberText::write(value, text), -1);
}

void TextSearchFunctionTest::search_findsWhatSqlitesTextHolds()
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("t"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(db.open());
    // The function is registered on the raw sqlite3 handle from the Qt driver; the queries below
    // call it by name, so it must be installed first.
    QVERIFY(TextSearchFunction::install(db.driver()->handle()));
    {
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE t (v)")));
        QVERIFY(query.prepare(QStringLiteral("INSERT INTO t VALUES (?)")));
        // Large and negative integers, reals with and without decimals, tiny, huge and inexact
        // reals, two texts and a null, all in a column with no declared type, so each keeps its
        // own storage type.
        const QVariantList values{qint64(6288000000000099999),
                                  qint64(-42),
                                  0,
                                  1,
                                  1234.56,
                                  0.000123456789012345,
                                  123456789.123456,
                                  12345678901234.5,
                                  qint64(1000000),
                                  -1234.5,
                                  12.0,
                                  0.05,
                                  1e-5,
                                  1e40,
                                  1.0 / 3,
                                  99999999999.99,
                                  0.1 + 0.2,
                                  QStringLiteral("2019-03-04T09:30:00"),
                                  QStringLiteral("62880000000000099999"),
                                  QVariant()};
        for (const QVariant &value : values) {
            query.addBindValue(value);
            QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
        }
        // Real columns keep whole values as integers on disk and read them back as reals.
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE r (v REAL)")));
        QVERIFY(query.exec(QStringLiteral("INSERT INTO r SELECT v FROM t")));
    }
    // Needles cross the decimal point, match the ".0" SQLite writes after whole reals, match
    // exponent parts such as "e-05", sit inside long repeating fractions, or match the text rows;
    // some are one digit too long to match.
    const QStringList needles{"0",
                              "000123456789012345",
                              "0001234567890123450",
                              "123456789",
                              "1234567891",
                              "123456",
                              "12345678901234",
                              "1000000",
                              "10000000",
                              "01",
                              "1",
                              "12",
                              "12.0",
                              "1234",
                              "1234.5",
                              "234.56",
                              "-1234",
                              ".0",
                              "0.05",
                              "05",
                              "e-05",
                              "e+40",
                              "333",
                              "3333333333333",
                              "0.30000000000000",
                              "99999",
                              "9999.99",
                              "42",
                              "-42",
                              "2019",
                              "09:30",
                              "03-04",
                              "62880000000000099999",
                              "6288000000000099999"};
    for (const QString &table : {QStringLiteral("t"), QStringLiteral("r")}) {
        for (const QString &needle : needles) {
            QSqlQuery query(db);
            // Counts rows where the function's answer differs from instr on the cast text;
            // coalesce turns instr's NULL for the null value into 0.
            QVERIFY(query.prepare(QStringLiteral("SELECT count(*) FROM %1 WHERE %2(?, v) <> "
                                                 "coalesce(instr(CAST(v AS TEXT), ?) > 0, 0)")
                                      .arg(table, TextSearchFunction::name())));
            query.addBindValue(needle);
            query.addBindValue(needle);
            QVERIFY2(query.exec() && query.next(), qPrintable(query.lastError().text()));
            // Any disagreement fails with the table and needle that caused it.
            QVERIFY2(query.value(0).toInt() == 0, qPrintable(table + QLatin1Char(' ') + needle));
        }
    }
    db.close();
}

QTEST_GUILESS_MAIN(TextSearchFunctionTest)
#include "tst_textsearchfunction.moc"
