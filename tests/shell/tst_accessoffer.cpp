/*
 * Copies a fixture Access database into a temporary data folder and checks that AccessOffer
 * reports a conversion is needed. When the user answers No, offer returns false after exactly one
 * message box. That box's text names the originals folder with native separators, and contains no
 * backslash outside Windows.
 */
#include "fixture.h"
#include "messagecatcher.h"
#include "shell/accessoffer.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QTest>

// The offer to convert an Access file names the folder the originals go to, as this system
// writes paths.
class AccessOfferTest : public QObject
{
    Q_OBJECT

private slots:
    void offer_namesTheOriginalsFolderNatively();
};

void AccessOfferTest::offer_namesTheOriginalsFolderNatively()
{
    Fixture fixture;
    QFile access(QStringLiteral(VELMORA_ACCESS_FIXTURES) + "/myDB.mdb");
    QVERIFY(access.open(QIODevice::ReadOnly));
    fixture.writeFile("DATA/myDB.mdb", access.readAll());
    QVERIFY(AccessOffer::needed());

    MessageCatcher declined(QMessageBox::No);
    QVERIFY(!AccessOffer::offer(nullptr));
    QCOMPARE(declined.boxes().size(), 1);
    const QString text = declined.boxes().first().text;
    QVERIFY2(text.contains(QDir::toNativeSeparators(fixture.path("DATA/access-original"))),
             qPrintable(text));
#ifndef Q_OS_WIN
    QVERIFY2(!text.contains('\\'), qPrintable(text));
#endif
}

VELMORA_WINDOW_TEST_MAIN(AccessOfferTest)
#include "tst_accessoffer.moc"
