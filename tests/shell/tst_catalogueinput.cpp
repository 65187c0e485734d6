// The catalogue and the bank dialog under real input: a virtual X server with a window manager,
// mouse and keys sent through the X test extension. Synthetic offscreen events skip the window
// system's own ordering of presses, releases and double clicks, and its focus handling, which is
// where opening an entry went wrong.
#include "banks/bankdialog.h"
#include "fixture.h"
#include "messagecatcher.h"
#include "shell/mainwindow.h"
#include "store/connection.h"
#include "store/connectionstring.h"
#include "testdb.h"
#include "testpicture.h"
#include "testschema.h"
#include "widgets/messages.h"
#include "widgets/velmoraapplication.h"
#include "xsession.h"

#include <QDialog>
#include <QDir>
#include <QListWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {
const QString Schema = QString::fromUtf8(TestSchema::LastBank) + TestSchema::Menu +
                       "CREATE TABLE T_BankList (银行编码 TEXT, 银行名称 TEXT);\n"
                       "INSERT INTO T_BankList VALUES ('B01', '青禾银行城东支行');\n"
                       "INSERT INTO T_BankList VALUES ('B02', '青禾银行高新支行');\n";
const QString Accounts = QString::fromUtf8(TestSchema::MoneyConfig) + TestSchema::plainBank("B01") +
                         TestSchema::plainBank("B02");

QString menuRow(const QString &name)
{
    return QStringLiteral("INSERT INTO T_Menu VALUES (1, '%1', "
                          "'SELECT 银行编码,银行名称 FROM T_BankList', %2);\n")
        .arg(name, TestPicture::blob(TestPicture::bmp(Qt::darkCyan)));
}

// The X session the test runs under, started before the application object; why it did not
// start, when it did not.
XSession *g_session = nullptr;
QString g_noSession;

// Closes each modal window a while after it came up, as a user reading it would.
class DialogCloser : public QObject
{
public:
    DialogCloser()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog || dialog->property("seen").toBool())
                return;
            dialog->setProperty("seen", true); // a new one may take the freed one's address
            titles << dialog->windowTitle();
            QTimer::singleShot(400, dialog, &QDialog::reject);
        });
        m_timer.start(20);
    }
    bool idle() const { return !QApplication::activeModalWidget(); }
    QStringList titles;

private:
    QTimer m_timer;
};

void xdotool(const QStringList &arguments)
{
    g_session->run(QStringLiteral("xdotool"), arguments);
}

QString focusName()
{
    const QWidget *widget = QApplication::focusWidget();
    return widget ? widget->objectName() : QString();
}
} // namespace

class CatalogueInputTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void entry_opensOncePerClickDoubleClickOrEnter();
    void bankDialog_tabCyclesAndKeysChoose();
    void banner_pictureAndCaptionAreOneReadableButton();

private:
    void clickEntry(QListWidget *view, int row, int clicks);
};

void CatalogueInputTest::initTestCase()
{
    if (!g_noSession.isEmpty()) {
        if (qEnvironmentVariable("CI") == QLatin1String("true"))
            QFAIL(qPrintable("under CI: " + g_noSession));
        QSKIP(qPrintable(g_noSession));
    }
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "no X server came up");
}

void CatalogueInputTest::clickEntry(QListWidget *view, int row, int clicks)
{
    const QPoint at = view->viewport()->mapToGlobal(view->visualItemRect(view->item(row)).center());
    xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
    xdotool({"click", "--repeat", QString::number(clicks), "--delay", "80", "1"});
}

void CatalogueInputTest::entry_opensOncePerClickDoubleClickOrEnter()
{
    Fixture fixture;
    fixture.writeCatalogue(Schema + menuRow("甲") + menuRow("乙"));
    fixture.writeAccounts("CREATE TABLE T_MoneyConfig (F_BankCode TEXT, indexID INTEGER);\n");
    MessageCatcher catcher;
    MainWindow form;
    form.showMaximized();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto *view = form.findChild<QListWidget *>(QStringLiteral("ListView1"));
    QTRY_COMPARE(view->count(), 2);
    QTest::qWait(300); // the maximise's reload has settled
    DialogCloser closer;

    clickEntry(view, 0, 1);
    QTRY_COMPARE(closer.titles, QStringList{"甲----列表"});
    QTRY_VERIFY(closer.idle());

    clickEntry(view, 0, 1); // still selected: opens again
    QTRY_COMPARE(closer.titles.size(), 2);
    QTRY_VERIFY(closer.idle());

    clickEntry(view, 1, 2); // a double click opens once
    QTRY_COMPARE(closer.titles.size(), 3);
    QTRY_VERIFY(closer.idle());
    QTest::qWait(500);
    QCOMPARE(closer.titles.size(), 3);
    QCOMPARE(closer.titles.last(), QStringLiteral("乙----列表"));

    QTRY_VERIFY(form.isActiveWindow());
    xdotool({"key", "Return"});
    QTRY_COMPARE(closer.titles.size(), 4);
    QCOMPARE(closer.titles.last(), QStringLiteral("乙----列表"));
    QTRY_VERIFY(closer.idle());

    // The arrow keys move across the catalogue and open nothing; Space and Enter open.
    QTRY_VERIFY(form.isActiveWindow());
    xdotool({"key", "Left"});
    QTRY_COMPARE(view->currentRow(), 0);
    QTest::qWait(500);
    QCOMPARE(closer.titles.size(), 4);
    xdotool({"key", "space"});
    QTRY_COMPARE(closer.titles.size(), 5);
    QCOMPARE(closer.titles.last(), QStringLiteral("甲----列表"));
    QTRY_VERIFY(closer.idle());
    QTRY_VERIFY(form.isActiveWindow());
    xdotool({"key", "Right", "KP_Enter"});
    QTRY_COMPARE(closer.titles.size(), 6);
    QCOMPARE(closer.titles.last(), QStringLiteral("乙----列表"));
    QTRY_VERIFY(closer.idle());

    // A click that deselects (Ctrl) opens nothing.
    const QPoint at = view->viewport()->mapToGlobal(view->visualItemRect(view->item(1)).center());
    xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
    xdotool({"keydown", "ctrl", "click", "1", "keyup", "ctrl"});
    QTRY_VERIFY(view->selectedItems().isEmpty());
    QTest::qWait(500);
    QCOMPARE(closer.titles.size(), 6);
    QVERIFY2(catcher.boxes().isEmpty(), qPrintable(catcher.texts().join('|')));
}

void CatalogueInputTest::bankDialog_tabCyclesAndKeysChoose()
{
    Fixture fixture;
    fixture.writeCatalogue(Schema);
    fixture.writeAccounts(Accounts);
    QDir().mkpath(fixture.path("Config"));
    fixture.connect();
    MessageCatcher catcher;
    BankDialog dialog(QStringLiteral("SELECT 银行编码,银行名称 FROM T_BankList"), std::nullopt);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTRY_COMPARE(focusName(), QStringLiteral("DBGridEh1"));
    DialogCloser closer;

    const QStringList chain = {"DBEditEh1", "LastBankButton", "OKButton", "CancelButton",
                               "DBGridEh1"};
    for (const QString &name : chain) {
        xdotool({"key", "Tab"});
        QTRY_COMPARE(focusName(), name);
    }
    xdotool({"key", "shift+Tab"});
    QTRY_COMPARE(focusName(), QStringLiteral("CancelButton"));

    // A name typed and left by Tab reaches its row before 确定 acts on it.
    xdotool({"key", "Tab", "Tab"});
    QTRY_COMPARE(focusName(), QStringLiteral("DBEditEh1"));
    xdotool({"key", "ctrl+a"});
    xdotool({"type", "--delay", "30", "Renamed"});
    xdotool({"key", "Tab", "Tab"});
    QTRY_COMPARE(focusName(), QStringLiteral("OKButton"));
    xdotool({"key", "space"});
    QTRY_COMPARE(closer.titles, QStringList{"Renamed----用户列表"});
    QTRY_VERIFY(closer.idle());
    QCOMPARE(TestDb::rows("SELECT 银行名称 FROM T_BankList WHERE 银行编码='B01'",
                          Connection::catalogueName()),
             QStringList{"Renamed"});

    // Enter on the grid is 确定, for the row the arrow keys reached.
    QTRY_VERIFY(dialog.isActiveWindow());
    QTRY_COMPARE(focusName(), QStringLiteral("OKButton")); // back where it was
    xdotool({"key", "Tab", "Tab"});
    QTRY_COMPARE(focusName(), QStringLiteral("DBGridEh1"));
    xdotool({"key", "Down", "Return"});
    QTRY_COMPARE(closer.titles.size(), 2);
    QCOMPARE(closer.titles.last(), QStringLiteral("青禾银行高新支行----用户列表"));
    QTRY_VERIFY(closer.idle());

    // Enter on a focused button presses it: 取消 closes the dialog.
    QTRY_VERIFY(dialog.isActiveWindow());
    xdotool({"key", "shift+Tab"});
    QTRY_COMPARE(focusName(), QStringLiteral("CancelButton"));
    xdotool({"key", "Return"});
    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY2(catcher.boxes().isEmpty(), qPrintable(catcher.texts().join('|')));
}

// Under the pointer the caption must still stand out: white text on a band that stays dark.
void CatalogueInputTest::banner_pictureAndCaptionAreOneReadableButton()
{
    Fixture fixture;
    fixture.writeCatalogue(Schema + menuRow("甲"));
    fixture.writeAccounts("CREATE TABLE T_MoneyConfig (F_BankCode TEXT, indexID INTEGER);\n");
    MessageCatcher catcher;
    MainWindow form;
    form.showMaximized();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::qWait(300);
    auto *help = form.findChild<QToolButton *>(QStringLiteral("SpeedButton1"));
    QVERIFY(help);

    for (const char *name : {"SpeedButton1", "SpeedButton3"}) {
        auto *button = form.findChild<QToolButton *>(QLatin1String(name));
        const QPoint caption = button->mapToGlobal(QPoint(button->width() / 2, 46));
        xdotool(
            {"mousemove", "--sync", QString::number(caption.x()), QString::number(caption.y())});
        QTRY_VERIFY(button->underMouse());
        QTest::qWait(100);
        // Through the band, which paints what the button leaves transparent.
        const QImage shot = button->parentWidget()->grab(button->geometry()).toImage();
        int light = 0, dark = 0;
        for (int y = 36; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const int gray = qGray(shot.pixel(x, y));
                light += gray > 220;
                dark += gray < 160;
            }
        }
        QVERIFY2(light > 20 && dark > light,
                 qPrintable(QString("%1: %2 light, %3 dark").arg(name).arg(light).arg(dark)));
    }

    // A click on the picture, not only on the caption, opens the help.
    DialogCloser closer;
    const QPoint picture = help->mapToGlobal(QPoint(help->width() / 2, 16));
    xdotool({"mousemove", "--sync", QString::number(picture.x()), QString::number(picture.y())});
    xdotool({"click", "1"});
    QTRY_COMPARE(closer.titles, QStringList{"帮助"});
    QTRY_VERIFY(closer.idle());
    QVERIFY2(catcher.boxes().isEmpty(), qPrintable(catcher.texts().join('|')));
}

int main(int argc, char *argv[])
{
    XSession session;
    g_session = &session;
    g_noSession = session.start(QStringLiteral("1280x1024x24"));
    if (g_noSession.isEmpty()) {
        const QProcessEnvironment environment = session.environment();
        qputenv("DISPLAY", environment.value(QStringLiteral("DISPLAY")).toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    VelmoraApplication app(argc, argv);
    Messages::setApplicationTitle(QStringLiteral("标题"));
    CatalogueInputTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_catalogueinput.moc"
