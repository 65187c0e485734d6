#include "store/apperror.h"
#include "widgets/textdecoder.h"

#include <QTest>

class TextDecoderTest : public QObject
{
    Q_OBJECT

private slots:
    void decodeText_data();
    void decodeText();
    void decodeText_malformedSourceFails_data();
    void decodeText_malformedSourceFails();
    void applicationTitle_decodesStoredTitle();
};

void TextDecoderTest::decodeText_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("expected");

    // seed 0x10, pair 0x35 ^ 'a'(0x61) = 0x54 > 0x10 -> 0x44
    QTest::newRow("one pair") << QByteArray("1035") << QByteArray("a") << QByteArray("\x44");
    QTest::newRow("empty source") << QByteArray() << QByteArray("abc") << QByteArray();
    // three digits: the lone third digit 0x7 ^ 'a' = 0x66 > 0x10 -> 0x56
    QTest::newRow("three digits") << QByteArray("107") << QByteArray("a") << QByteArray("\x56");
    // five digits: the last one is ignored
    QTest::newRow("odd length ignores last digit")
        << QByteArray("10357") << QByteArray("a") << QByteArray("\x44");
    // 0x71 ^ 'a' = 0x10, equal to the seed: 255, not 0
    QTest::newRow("equal to offset gives 255")
        << QByteArray("1071") << QByteArray("a") << QByteArray("\xff");
    // below the offset wraps with 255: 0x61 ^ 'a' = 0 -> 0 + 255 - 0x10 = 0xEF
    QTest::newRow("below offset wraps")
        << QByteArray("1061") << QByteArray("a") << QByteArray("\xef");
    QTest::newRow("lower-case digits")
        << QByteArray("5ac14ac0") << QByteArray("qmvtrcl") << DecodeText("5AC14AC0", "qmvtrcl");
    // seven-letter key: pair 8 uses the first letter again
    QTest::newRow("key repeats") << QByteArray("204141414141414141") << QByteArray("abcdefg")
                                 << QByteArray("\xff\xe1\xe0\xe3\xe2\xe5\xe4\xde");
    // empty key: only the substitute's first letter ('d', 0x64) is used, for every pair
    QTest::newRow("empty key") << QByteArray("006565") << QByteArray() << QByteArray("\x01\x9b");
}

void TextDecoderTest::decodeText()
{
    QFETCH(QByteArray, source);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, expected);
    QCOMPARE(DecodeText(source, key), expected);
}

void TextDecoderTest::decodeText_malformedSourceFails_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::newRow("one digit") << QByteArray("1");
    QTest::newRow("two digits") << QByteArray("1F");
    QTest::newRow("bad seed") << QByteArray("G012");
    QTest::newRow("bad pair") << QByteArray("10ZZ");
    QTest::newRow("blank in pair") << QByteArray("10 1");
}

void TextDecoderTest::decodeText_malformedSourceFails()
{
    QFETCH(QByteArray, source);
    QVERIFY_THROWS_EXCEPTION(AppError, DecodeText(source, "qmvtrcl"));
}

void TextDecoderTest::applicationTitle_decodesStoredTitle()
{
    QCOMPARE(QByteArray(TitleKey).size(), 7);
    QCOMPARE(applicationTitle(), QStringLiteral("Velmora 账户管家"));
    QVERIFY(applicationTitle() != QStringLiteral("Velmora流水账管理系统"));
}

QTEST_GUILESS_MAIN(TextDecoderTest)
#include "tst_textdecoder.moc"
