// The catalogue under real input: a virtual X server with a window manager, mouse and keys sent
// through the X test extension. Synthetic offscreen clicks skip the window system's own ordering
// of presses, releases and double clicks, which is where opening an entry went wrong.
#include "fixture.h"
#include "messagecatcher.h"
#include "shell/appstate.h"
#include "shell/mainform.h"
#include "shell/messages.h"
#include "shell/velmoraapplication.h"
#include "store/connectionstring.h"
#include "testpicture.h"
#include "testschema.h"
#include "xsession.h"

#include <QDialog>
#include <QListWidget>
#include <QTest>
#include <QTimer>

namespace {
const QString Schema = QString::fromUtf8(TestSchema::LastBank) + TestSchema::Menu +
                       "CREATE TABLE T_BankList (银行编码 TEXT, 银行名称 TEXT);\n"
                       "INSERT INTO T_BankList VALUES ('B01', '青禾银行城东支行');\n";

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

// Closes each bank dialog a while after it came up, as a user reading it would.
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
} // namespace

class CatalogueInputTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void entry_opensOncePerClickDoubleClickOrEnter();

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
    AppState::CatalogueConnectionString = ConnectionString::providerPrefix();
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
    TMainForm form;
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

    // A click that deselects (Ctrl) opens nothing.
    const QPoint at = view->viewport()->mapToGlobal(view->visualItemRect(view->item(1)).center());
    xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
    xdotool({"keydown", "ctrl", "click", "1", "keyup", "ctrl"});
    QTRY_VERIFY(view->selectedItems().isEmpty());
    QTest::qWait(500);
    QCOMPARE(closer.titles.size(), 4);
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
