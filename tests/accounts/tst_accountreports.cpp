#include "accounts/accountgrid.h"
#include "accounts/accountlistwindow.h"
#include "accounts/accountreports.h"
#include "accountwindow.h"
#include "fixture.h"
#include "messagecatcher.h"
#include "reports/reportexport.h"
#include "reports/reporttable.h"
#include "reports/savefolder.h"
#include "reports/statementlines.h"
#include "store/accounttablemodel.h"
#include "store/connection.h"
#include "testwidgets.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLayout>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {
const char Accounts[] =
    "CREATE TABLE \"帐户_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "户名 TEXT, 帐号 TEXT, 余额 CURRENCY, 开户日期 DATETIME, 备注 TEXT);\n"
    "INSERT INTO \"帐户_B01\" (indexID, 户名, 帐号, 余额, 开户日期, 备注) VALUES "
    "(1, '乙', '007', 20.5, '2016-08-17T08:58:09', '=2*3'), "
    "(2, '甲', '008', 1234567.5, NULL, 'b'), (3, '丙', '009', 0, NULL, 'c');\n"
    "CREATE TABLE \"帐户_B02\" (ID INTEGER PRIMARY KEY, indexID INTEGER, 名称 TEXT);\n"
    "CREATE TABLE \"帐户明细_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "日期 DATETIME, 摘要 TEXT, 金额 CURRENCY);\n"
    "INSERT INTO \"帐户明细_B01\" (indexID, 日期, 摘要, 金额) VALUES "
    "(1, '2024-01-02T00:00:00', '存入', 100.25), (2, '2024-01-03T00:00:00', '别人的', 9), "
    "(1, '2024-01-04T00:00:00', '取出', -50);\n";

// Answers the next modal window of type T with `answer` once it shows.
template <typename T> void answerNext(QObject *context, const std::function<void(T *)> &answer)
{
    QTimer::singleShot(0, context, [context, answer] {
        if (auto *window = qobject_cast<T *>(QApplication::activeModalWidget()))
            answer(window);
        else
            answerNext<T>(context, answer);
    });
}
} // namespace

class AccountReportsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void list_followsGridOrderAndShownColumns();
    void exportButton_writesFileNamedAfterBankAndDate();
    void print_previewsOrSaysThereIsNothing();
    void print_previewShowsPrintAndSaveAt1024();
    void printAccount_readsOnlyItsLinesWithoutKeys();

private:
    std::unique_ptr<Fixture> m_fixture;
};

void AccountReportsTest::init()
{
    m_fixture = std::make_unique<Fixture>();
    m_fixture->writeAccounts(Accounts);
    QDir(m_fixture->dir()).mkpath("Config");
    m_fixture->connect();
    QLocale::setDefault(QLocale::c());
}

void AccountReportsTest::cleanup()
{
    m_fixture.reset();
}

void AccountReportsTest::list_followsGridOrderAndShownColumns()
{
    auto form = AccountWindow::open("B01");
    AccountGrid *grid = form->grid();
    AccountTableModel *model = grid->accountModel();
    QHeaderView *header = grid->horizontalHeader();
    header->moveSection(header->visualIndex(model->fieldIndex("余额")), 0);
    header->hideSection(model->fieldIndex("备注"));
    model->sort(model->fieldIndex("户名"));

    const ReportTable table = AccountReports::list(grid);
    QStringList titles;
    for (const ReportColumn &column : table.columns())
        titles << column.title;
    QCOMPARE(titles, QStringList({"余额", "户名", "帐号", "开户日期"}));
    QCOMPARE(table.column(0).kind, FieldKind::Currency);
    QCOMPARE(table.column(3).kind, FieldKind::DateTime);
    QCOMPARE(table.rowCount(), 3);
    QCOMPARE(table.text(0, 0), QStringLiteral("0.00")); // 丙 乙 甲, by code point
    QCOMPARE(table.text(2, 1), QStringLiteral("甲"));
}

void AccountReportsTest::exportButton_writesFileNamedAfterBankAndDate()
{
    auto form = AccountWindow::open("B01", QStringLiteral("青禾/银行"));
    QToolButton *exportButton = TestWidgets::button(form.get(), "ExportButton");
    QCOMPARE(exportButton->text(), QStringLiteral("导出"));
    QCOMPARE(exportButton->size(), TestWidgets::button(form.get(), "ExitButton")->size());
    QCOMPARE(exportButton->x(),
             TestWidgets::button(form.get(), "ExitButton")->geometry().right() + 1);

    MessageCatcher catcher;
    SaveFolder::setStore({});
    const QString path = m_fixture->path("out.csv");
    QString offered, folder;
    const auto answer = [&](const QString &chosen) {
        answerNext<QFileDialog>(this, [&, chosen](QFileDialog *dialog) {
            offered = QFileInfo(dialog->selectedFiles().value(0)).fileName();
            folder = dialog->directory().absolutePath();
            dialog->selectFile(chosen);
            QMetaObject::invokeMethod(dialog, "accept");
        });
    };
    answer(path);
    exportButton->click();
    QCOMPARE(offered, "青禾_银行_" + QDate::currentDate().toString("yyyyMMdd") + ".xlsx");
    // First in the documents folder, never the program's; then where the user saved last.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QCOMPARE(QDir(folder), QDir(QFileInfo(documents).isDir() ? documents : QDir::homePath()));
    // Said where it went, with a way to its folder.
    QCOMPARE(catcher.texts(), QStringList{"已保存到：\n" + QDir::toNativeSeparators(path)});
    answer(m_fixture->path("again.csv"));
    exportButton->click();
    QCOMPARE(QDir(folder), QDir(m_fixture->dir()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split("\r\n");
    QCOMPARE(lines.value(0), QStringLiteral("户名,帐号,余额,开户日期,备注"));
    QCOMPARE(lines.value(1), QStringLiteral("乙,007,20.5,2016-08-17T08:58:09,'=2*3"));
    QCOMPARE(lines.value(2), QStringLiteral("甲,008,1234567.5,,b"));
}

void AccountReportsTest::print_previewsOrSaysThereIsNothing()
{
    MessageCatcher catcher;
    auto empty = AccountWindow::open("B02");
    TestWidgets::button(empty.get(), "PreviewButton")->click();
    QCOMPARE(catcher.texts(), QStringList({"列表中没有帐户，没有可打印的内容。"}));

    auto form = AccountWindow::open("B01");
    int pages = 0;
    answerNext<QPrintPreviewDialog>(this, [&](QPrintPreviewDialog *dialog) {
        pages = dialog->findChild<QPrintPreviewWidget *>()->pageCount();
        dialog->reject();
    });
    TestWidgets::button(form.get(), "PreviewButton")->click();
    QCOMPARE(pages, 1);
}

void AccountReportsTest::print_previewShowsPrintAndSaveAt1024()
{
    auto form = AccountWindow::open("B01");
    QStringList shown;
    bool overflow = true;
    answerNext<QPrintPreviewDialog>(this, [&](QPrintPreviewDialog *dialog) {
        dialog->resize(1024, 768 - 60); // a screen of 1024 × 768 less a panel and the frame
        auto *bar = dialog->findChild<QToolBar *>();
        bar->layout()->activate();
        QApplication::processEvents();
        for (const char *name : {"PrintAction", "SavePdfAction"}) {
            QAction *action = dialog->findChild<QAction *>(name);
            QWidget *button = action ? bar->widgetForAction(action) : nullptr;
            if (button && button->isVisible() && bar->rect().contains(button->geometry()))
                shown << action->objectName();
        }
        auto *more = bar->findChild<QToolButton *>("qt_toolbar_ext_button");
        overflow = more && more->isVisible();
        dialog->reject();
    });
    TestWidgets::button(form.get(), "PreviewButton")->click();
    QCOMPARE(shown, QStringList({"PrintAction", "SavePdfAction"}));
    QVERIFY(!overflow);
}

void AccountReportsTest::printAccount_readsOnlyItsLinesWithoutKeys()
{
    auto form = AccountWindow::open("B01");
    const StatementLines lines(Connection::accountsName(), "B01", 1);
    const ReportTable &table = lines.table();
    QStringList titles;
    for (const ReportColumn &column : table.columns())
        titles << column.title;
    QCOMPARE(titles, QStringList({"日期", "摘要", "金额"}));
    QCOMPARE(table.column(2).kind, FieldKind::Currency);
    QCOMPARE(table.rowCount(), 2);
    QCOMPARE(table.text(1, 1), QStringLiteral("取出"));
    QCOMPARE(table.text(1, 2), QStringLiteral("-50.00"));

    // From the grid's menu, on the second account: its one line on one page.
    form->grid()->setCurrentRow(1);
    int pages = 0;
    answerNext<QPrintPreviewDialog>(this, [&](QPrintPreviewDialog *dialog) {
        pages = dialog->findChild<QPrintPreviewWidget *>()->pageCount();
        dialog->reject();
    });
    form->findChild<QAction *>("N8")->trigger();
    QCOMPARE(pages, 1);

    // Lines that cannot be read: said, nothing printed.
    MessageCatcher catcher;
    QSqlQuery(QSqlDatabase::database(Connection::accountsName()))
        .exec("DROP TABLE \"帐户明细_B01\"");
    form->findChild<QAction *>("N8")->trigger();
    QCOMPARE(catcher.boxes().size(), 1);
    QVERIFY(catcher.boxes().first().text.startsWith("无法读取这个帐户的明细，没有打印。"));
}

QTEST_MAIN(AccountReportsTest)
#include "tst_accountreports.moc"
