/*
 * Checks the help and about windows that the main window's tool buttons open, and that the help
 * text names the program's features and every captioned toolbar button of three windows. openFrom
 * arms a zero-delay timer and then clicks a button. The timer fires inside the dialog's modal
 * loop, reads the active modal widget and rejects it, so the click can return. Each window case
 * first writes a minimal catalogue and accounts schema into a Fixture and then builds MainWindow,
 * with a MessageCatcher present. LANG is set once before QtTranslation::install runs.
 */
#include "accounts/accountlistwindow.h"
#include "accountwindow.h"
#include "banks/bankdialog.h"
#include "fixture.h"
#include "messagecatcher.h"
#include "shell/commandline.h"
#include "shell/helpwindow.h"
#include "shell/mainwindow.h"
#include "shell/qttranslation.h"
#include "store/paths.h"
#include "testschema.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

namespace {
// Smallest catalogue used by the help and about cases: empty last-bank and menu tables.
const char Catalogue[] = "CREATE TABLE T_LastBank (F_BankName TEXT, F_BankCode TEXT);\n"
                         "CREATE TABLE T_Menu (F_TYPE INTEGER, F_BankName TEXT, F_BankSQL TEXT, "
                         "F_Image BLOB);\n";
const char Accounts[] = "CREATE TABLE T_MoneyConfig (F_BankCode TEXT, indexID INTEGER);\n";

// What openFrom read from the modal window; all fields stay empty if no modal window was active
// when the timer fired.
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
    // The slot runs only once click() has entered the dialog's modal event loop. Because it
    // captures seen by reference, seen is filled before click() returns.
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
        // Rejecting ends the modal loop, which lets click() below return. The cast treats the
        // active modal widget as a QDialog.
        static_cast<QDialog *>(window)->reject();
    });
    // button is the tool button's object name, for example SpeedButton1 for help and SetButton for
    // about.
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
    void help_namesWhatTheProgramDoes_data();
    void help_namesWhatTheProgramDoes();
    void help_namesEveryButtonOfTheThreeWindows();
};

void HelpAboutTest::initTestCase()
{
    // Set before install, so the install call sees a fixed locale rather than the machine's.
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
    // Help must name the data and settings folders actually in use, so the fixture's directory and
    // Paths::userSettingsDir() are searched as literal text.
    for (const QString &part :
         {QStringLiteral("目录"), QStringLiteral("银行列表"), QStringLiteral("账户列表"),
          QStringLiteral("账户列表的键盘"), QStringLiteral("Ctrl+F"), fixture.dir(),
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
    // Both links must be https before their exact text is looked for in the about box.
    QVERIFY(CommandLine::homePage().startsWith("https://"));
    QVERIFY(CommandLine::faultPage().startsWith("https://"));
    const QStringList parts = {"Velmora",          "版本 " + CommandLine::version(),
                               "GPL-3.0-or-later", fixture.dir(),
                               "项目主页：",       CommandLine::homePage(),
                               "报告问题：",       CommandLine::faultPage()};
    for (const QString &part : parts)
        QVERIFY2(seen.text.contains(part), qPrintable(part));
    // The about box has a single button, as the help window does, but with a different caption.
    QCOMPARE(seen.buttons, QStringList{"确定"});
}

void HelpAboutTest::help_namesWhatTheProgramDoes_data()
{
    QTest::addColumn<QString>("feature");
    // Each string becomes one row, named by itself, and its text must appear somewhere in the
    // help.
    for (const char *feature : {// the account window's menus
                                "打印本帐户及明细", "新增明细", "删除明细", "保存 PDF", "期末余额",
                                // the keyboard of each window
                                "方向键", "Enter", "空格", "Tab", "Shift+Tab", "Ctrl+C", "Ctrl+A",
                                "Ctrl+F", "F3", "Ctrl+Delete", "Insert", "F2", "F4", "Esc 不关闭",
                                // export, import, the server
                                "XLSX", "CSV", "长数字串保存为文本", "打开所在文件夹", "PostgreSQL",
                                "复制到服务器", "测试连接", "~/.pgpass",
                                // the command line
                                "--help", "--version", "--import-access", "--replace", "--data",
                                // where the data and its files live
                                "数据文件夹", "DATA/myDB.mdb", "DATA/BankSQL.MDB", "Config/",
                                "Cell.ini", "BasicInfo.ini", "velmora.ini"})
        QTest::newRow(feature) << QString::fromUtf8(feature);
}

void HelpAboutTest::help_namesWhatTheProgramDoes()
{
    QFETCH(QString, feature);
    // The help is HTML. Converting it through QTextDocument drops the tags and entities, so a
    // phrase split by markup still matches as plain text.
    QTextDocument help;
    help.setHtml(HelpWindow::text());
    QVERIFY2(help.toPlainText().contains(feature), qPrintable(feature));
}

// Every button a user sees in the main window, the bank list and the account list.
void HelpAboutTest::help_namesEveryButtonOfTheThreeWindows()
{
    Fixture fixture;
    // One bank, B01, in the list, with a plain account table for it, so the bank dialog and the
    // account window both have data.
    fixture.writeCatalogue(QString::fromUtf8(TestSchema::LastBank) + TestSchema::Menu +
                           "CREATE TABLE T_BankList (银行编码 TEXT, 银行名称 TEXT);\n"
                           "INSERT INTO T_BankList VALUES ('B01', '甲行');\n");
    fixture.writeAccounts(QString::fromUtf8(TestSchema::MoneyConfig) +
                          TestSchema::plainBank("B01"));
    QDir(fixture.dir()).mkpath("Config");
    fixture.connect();
    MessageCatcher catcher;
    QTextDocument help;
    help.setHtml(HelpWindow::text());
    const QString text = help.toPlainText();

    MainWindow main;
    main.show();
    BankDialog banks(QStringLiteral("SELECT 银行编码,银行名称 FROM T_BankList"), std::nullopt);
    banks.show();
    // accounts owns the account window and keeps it alive until the end of the case; get() is used
    // below for the loop.
    const auto accounts = AccountWindow::open("B01");
    QStringList missing;
    int seen = 0;
    for (const QWidget *window : {static_cast<QWidget *>(&main), static_cast<QWidget *>(&banks),
                                  static_cast<QWidget *>(accounts.get())}) {
        for (const QToolButton *button : window->findChildren<QToolButton *>()) {
            // All ampersands are removed, so a mnemonic caption such as "&Save" is looked for as
            // "Save".
            const QString caption = button->text().remove('&').trimmed();
            // Buttons hidden within their window and buttons without a caption are not counted.
            if (!button->isVisibleTo(window) || caption.isEmpty())
                continue;
            ++seen;
            if (!text.contains(caption))
                missing << window->objectName() + ":" + caption;
        }
    }
    // A floor on the count, so the check cannot pass with nothing looked at, for example if the
    // windows built no buttons.
    QVERIFY(seen >= 20);
    // Failures are listed as objectName:caption pairs.
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
}

QTEST_MAIN(HelpAboutTest)
#include "tst_helpabout.moc"
