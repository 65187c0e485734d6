/*
 * Table-driven test of BlankText. Each row gives an input and its expected trimmed form, and
 * isBlank must be true exactly when that form is empty. The rows cover ASCII blanks and controls,
 * Unicode White_Space, DEL and C1 controls, and characters that must stay: inner blanks, format
 * characters and a character beyond the BMP.
 */
#include "store/blanktext.h"

#include <QTest>

// One rule for blanks at the ends of names, codes and captions, whichever window asks.
class BlankTextTest : public QObject
{
    Q_OBJECT

private slots:
    void trimmed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("trimmed");

        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("nothing to trim") << "B01"
                                         << "B01";
        // ASCII controls such as \x01 and \x1f count as blanks at the ends.
        QTest::newRow("ASCII blanks and controls") << " \t\r\nB01 \x01\x1f"
                                                   << "B01";
        QTest::newRow("inner blanks kept") << " 青禾 银行 "
                                           << "青禾 银行";
        QTest::newRow("wide and no-break spaces") << "\u3000青禾\u00a0"
                                                  << "青禾";
        QTest::newRow("other White_Space") << "\u1680\u2003\u2028x\u2029\u202f\u205f"
                                           << "x";
        QTest::newRow("DEL, NEL and C1 controls") << "\u007f\u0085x\u009f"
                                                  << "x";
        QTest::newRow("only blanks") << " \u3000\u00a0\t"
                                     << "";
        // Format characters are not blanks: a zero-width space or a BOM stays.
        QTest::newRow("zero-width space kept") << "\u200bx\ufeff"
                                               << "\u200bx\ufeff";
        // A character stored as a surrogate pair must come through whole.
        QTest::newRow("beyond the BMP kept") << "\U00020000"
                                             << "\U00020000";
    }

    void trimmed()
    {
        QFETCH(QString, text);
        QFETCH(QString, trimmed);
        QCOMPARE(BlankText::trimmed(text), trimmed);
        // isBlank is checked against the same table rather than a column of its own.
        QCOMPARE(BlankText::isBlank(text), trimmed.isEmpty());
    }
};

QTEST_GUILESS_MAIN(BlankTextTest)
#include "tst_blanktext.moc"
