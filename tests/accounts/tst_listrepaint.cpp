#include "accounts/accountgrid.h"
#include "accounts/accountlistwindow.h"
#include "accountwindow.h"
#include "fixture.h"
#include "messagecatcher.h"
#include "store/accounttablemodel.h"
#include "testmain.h"
#include "widgets/messages.h"

#include <QDir>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace {
// Sixty accounts whose cells show every kind of text: long names cut short, two-line remarks,
// money, numbers, dates, yes/no boxes, empty cells.
const char Accounts[] =
    "CREATE TABLE \"帐户_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "户名 TEXT, 开户行 TEXT, 余额 CURRENCY, 开户日期 DATETIME, 已销户 BOOLEAN, 备注 TEXT);\n"
    "INSERT INTO \"帐户_B01\" (indexID, 户名, 开户行, 余额, 开户日期, 已销户, 备注) WITH "
    "RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 60) SELECT x, "
    "'客户' || x || substr('甲乙丙丁戊己庚辛壬癸', 1 + x % 10), "
    "CASE WHEN x % 3 = 0 THEN '第' || x || '支行营业部，地址在很长很长的一条街上' ELSE '' END, "
    "x * 1234.5, '2019-05-01T09:30:00', x % 4 = 0, "
    "CASE WHEN x % 5 = 0 THEN 'line ' || x || char(10) || 'second line' ELSE 'r' || x END "
    "FROM n;\n"
    "CREATE TABLE \"帐户明细_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "摘要 TEXT);\n"
    "INSERT INTO \"帐户明细_B01\" (indexID, 摘要) VALUES (7, 'a'), (7, 'b');\n"
    "CREATE TABLE T_MoneyConfig (F_BankCode TEXT, indexID INTEGER, 月费 CURRENCY);\n";

const QSize WindowSize(1000, 640);

void click(AccountListWindow *form, const char *name)
{
    form->findChild<QToolButton *>(QLatin1String(name))->click();
}
} // namespace

// A list changed in place (a row gone, a row added, scrolled, resized) paints exactly as the
// same list opened afresh.
class ListRepaintTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Fixture> m_fixture;

    std::unique_ptr<AccountListWindow> open()
    {
        auto form = AccountWindow::open("B01");
        form->resize(WindowSize);
        QTest::qWait(0);
        return form;
    }
    static QImage shot(AccountListWindow *form, int row, int scrolled)
    {
        form->setCurrentRow(row);
        form->grid()->verticalScrollBar()->setValue(scrolled);
        return look(form);
    }
    // The rows with their numbers beside them.
    static QImage look(AccountListWindow *form)
    {
        const QRect rows(QPoint(0, 0), form->grid()->viewport()->geometry().bottomRight());
        return form->grid()->grab(rows).toImage();
    }
    // The same rows, current row and scrolling in a list opened now.
    QImage fresh(int row, int scrolled)
    {
        auto form = open();
        return shot(form.get(), row, scrolled);
    }
    static void compare(const QImage &changed, const QImage &opened, const char *what)
    {
        if (changed != opened) {
            changed.save(QDir::temp().filePath(QStringLiteral("%1-changed.png").arg(what)));
            opened.save(QDir::temp().filePath(QStringLiteral("%1-fresh.png").arg(what)));
        }
        QVERIFY2(changed == opened, what);
    }

private slots:
    void init();
    void cleanup();

    void delete_paintsAsFresh();
    void newAndCopy_paintAsFresh();
};

void ListRepaintTest::init()
{
    m_fixture = std::make_unique<Fixture>();
    m_fixture->writeAccounts(Accounts);
    QDir(m_fixture->dir()).mkpath("Config");
    m_fixture->connect();
    Messages::setApplicationTitle(QStringLiteral("标题"));
}

void ListRepaintTest::cleanup()
{
    m_fixture.reset();
}

void ListRepaintTest::delete_paintsAsFresh()
{
    MessageCatcher catcher(QMessageBox::Ok);
    auto form = open();
    shot(form.get(), 6, 0); // painted once before, as the user saw it
    click(form.get(), "DeleteButton");
    QCOMPARE(form->accountModel()->recordCount(), 59);
    const QImage deleted = look(form.get());
    const QImage scrolled = shot(form.get(), 20, 12);
    const QImage end = shot(form.get(), 58, 59); // scrolled as far as it goes
    form->resize(WindowSize - QSize(130, 90));
    const QImage smaller = shot(form.get(), 20, 12);
    form->resize(WindowSize);
    const QImage back = shot(form.get(), 6, 0);
    form->close();
    form.reset();

    QCOMPARE(catcher.boxes().size(), 1);
    const QImage opened = fresh(6, 0);
    compare(deleted, opened, "delete");
    compare(back, opened, "delete-resized-back");
    compare(scrolled, fresh(20, 12), "delete-scrolled");
    compare(end, fresh(58, 59), "delete-end");
    auto reopened = open();
    reopened->resize(WindowSize - QSize(130, 90));
    // The splitter restored from the saved layout may give the list a pixel more or less; what
    // both show must match.
    const QImage again = shot(reopened.get(), 20, 12);
    const QRect common(QPoint(0, 0), smaller.size().boundedTo(again.size()));
    QVERIFY(common.height() > 200);
    compare(smaller.copy(common), again.copy(common), "delete-smaller");
}

void ListRepaintTest::newAndCopy_paintAsFresh()
{
    MessageCatcher catcher;
    auto form = open();
    shot(form.get(), 58, 40);
    click(form.get(), "NewButton");
    click(form.get(), "SaveButton");
    const QImage added = shot(form.get(), 60, 40);
    form->close();
    form.reset();
    compare(added, fresh(60, 40), "new");

    form = open();
    shot(form.get(), 6, 0);
    click(form.get(), "CopyButton"); // account 7 with its lines, at the end
    QCOMPARE(form->accountModel()->recordCount(), 62);
    const QImage copied = shot(form.get(), 61, 40);
    form->close();
    form.reset();
    compare(copied, fresh(61, 40), "copy");
    QCOMPARE(catcher.texts(), QStringList());
}

VELMORA_WINDOW_TEST_MAIN(ListRepaintTest)
#include "tst_listrepaint.moc"
