#include "fixture.h"
#include "messagecatcher.h"
#include "shell/commandline.h"
#include "shell/mainwindow.h"
#include "shell/qttranslation.h"
#include "store/paths.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

namespace {
const char Catalogue[] = "CREATE TABLE T_LastBank (F_BankName TEXT, F_BankCode TEXT);\n"
                         "CREATE TABLE T_Menu (F_TYPE INTEGER, F_BankName TEXT, F_BankSQL TEXT, "
                         "F_Image BLOB);\n";
const char Accounts[] = "CREATE TABLE T_MoneyConfig (F_BankCode TEXT, indexID INTEGER);\n";

struct Seen
{
    QString name;
    QString title;
    QString text;
    QStringList buttons;
};

// Clicks the main window's button and reads the window it opens, then closes that.
Seen openFrom(MainWindow &form, const QString &button)
{
    Seen seen;
    QTimer::singleShot(0, [&seen] {
        QWidget *window = QApplication::activeModalWidget();
        if (!window)
            return;
        seen.name = window->objectName();
        seen.title = window->windowTitle();
        for (auto *browser : window->findChildren<QTextBrowser *>())
            seen.text += browser->toPlainText();
        for (auto *label : window->findChildren<QLabel *>())
            seen.text += label->text();
        for (auto *push : window->findChildren<QPushButton *>())
            seen.buttons << push->text();
        static_cast<QDialog *>(window)->reject();
    });
    form.findChild<QToolButton *>(button)->click();
    return seen;
}
} // namespace

class HelpAboutTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void helpButton_opensHelpInChinese();
    void contactButton_opensAboutBox();
};

void HelpAboutTest::initTestCase()
{
    qputenv("LANG", "en_US.UTF-8");
    QVERIFY(QtTranslation::install(*qApp));
}

void HelpAboutTest::helpButton_opensHelpInChinese()
{
    Fixture fixture;
    fixture.writeCatalogue(Catalogue);
    fixture.writeAccounts(Accounts);
    MessageCatcher catcher;
    MainWindow form;
    const Seen seen = openFrom(form, "SpeedButton1");
    QCOMPARE(seen.name, QStringLiteral("HelpWindow"));
    QCOMPARE(seen.title, QStringLiteral("帮助"));
    for (const QString &part :
         {QStringLiteral("目录"), QStringLiteral("银行列表"), QStringLiteral("账户列表"),
          QStringLiteral("快捷键"), QStringLiteral("Ctrl+F"), fixture.dir(),
          Paths::userSettingsDir(), QStringLiteral("便携版")})
        QVERIFY2(seen.text.contains(part), qPrintable(part));
    QCOMPARE(seen.buttons, QStringList{"关闭"});
}

void HelpAboutTest::contactButton_opensAboutBox()
{
    Fixture fixture;
    fixture.writeCatalogue(Catalogue);
    fixture.writeAccounts(Accounts);
    MessageCatcher catcher;
    MainWindow form;
    const Seen seen = openFrom(form, "SetButton");
    QCOMPARE(seen.name, QStringLiteral("AboutBox"));
    for (const QString &part : {QStringLiteral("Velmora"), "版本 " + CommandLine::version(),
                                QStringLiteral("GPL-3.0-or-later"), fixture.dir()})
        QVERIFY2(seen.text.contains(part), qPrintable(part));
    QCOMPARE(seen.buttons, QStringList{"确定"});
}

QTEST_MAIN(HelpAboutTest)
#include "tst_helpabout.moc"
