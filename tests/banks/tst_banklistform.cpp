/*
 * Drives the bank list dialog against a fresh catalogue and accounts database built for every test
 * case, then checks the grid, the two line editors, the message boxes caught, the T_LastBank row
 * and the account windows the dialog tried to open. Each test opens a BankDialog on a SELECT
 * statement through open(), works it with real mouse, focus and key events, and reads the results
 * back from the widgets and from the database through TestDb. AccountListCloser handles the
 * BankOptionForm windows the dialog opens: it records what was on screen at that moment and closes
 * them so the test can go on. The helpers share m_form and m_mainForm, which init and open set up
 * and cleanup tears down, form first and fixture last.
 */
#include "banks/bankdialog.h"
#include "fixture.h"
#include "messagecatcher.h"
#include "modalanswerer.h"
#include "store/accounttablemodel.h"
#include "store/banklistmodel.h"
#include "store/connection.h"
#include "testdb.h"
#include "testmain.h"
#include "testschema.h"
#include "widgets/velmoraapplication.h"

#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QLayout>
#include <QTest>
#include <QToolButton>

namespace {
// Rows are grouped by the first column so a statement can pick a set: 'A' holds the five usable
// banks, 'X' holds codes the dialog must refuse (blanks, NULL, tab/space/control, an embedded
// quote, a path), and 'Z' repeats code B01 so rename tests can prove only the 'A' row changes. The
// doubled quote in 'O''Brien' checks that a quote in a name survives being written back. SQLite's
// char(9, 32, 1) builds the same three characters the refusal data expects as "\t \x01".
const QString Catalogue =
    QString::fromUtf8(TestSchema::LastBank) +
    "CREATE TABLE T_BankList (所属 TEXT, 银行编码 TEXT, 银行名称 TEXT, 开户地区 TEXT);\n"
    "INSERT INTO T_BankList VALUES ('Z', 'B01', '青禾城东', '杭州');\n"
    "INSERT INTO T_BankList VALUES ('A', 'B01', '青禾城东', '杭州');\n"
    "INSERT INTO T_BankList VALUES ('A', 'B02', '青禾高新', '杭州');\n"
    "INSERT INTO T_BankList VALUES ('A', 'B03', 'O''Brien 支行', '宁波');\n"
    "INSERT INTO T_BankList VALUES ('A', 'B04', '云岫营业部', '湖州');\n"
    "INSERT INTO T_BankList VALUES ('A', 'B05', '澄江滨江', '绍兴');\n"
    "INSERT INTO T_BankList VALUES ('X', '   ', '空白编码', '');\n"
    "INSERT INTO T_BankList VALUES ('X', NULL, '没有编码', '');\n"
    "INSERT INTO T_BankList VALUES ('X', char(9, 32, 1), '控制字符编码', '');\n"
    "INSERT INTO T_BankList VALUES ('X', 'B0''1', '引号编码', '');\n"
    "INSERT INTO T_BankList VALUES ('X', '../B01', '路径编码', '');\n";

// Selects the five 'A' banks with code, name and region, in insert order, so row 1 is B02 and row
// 3 is B04.
const char BankList[] = "SELECT 银行编码,银行名称,开户地区 FROM T_BankList WHERE 所属='A'";
// The five 'X' rows in insert order: row 0 has the blank code and row 4 has the path code,
// matching the row numbers in the refusal data.
const char Refused[] = "SELECT 银行编码,银行名称 FROM T_BankList WHERE 所属='X'";
// Compared literally with the caught message texts, so they must match the dialog's wording
// character for character.
const QString Incomplete = QStringLiteral("银行数据不完整！请恢复备份数据或者升级此银行数据！");
const QString DatabaseError = QStringLiteral("糟糕！数据库异常！请检查数据完整！");

// Builds the accounts database from the MoneyConfig schema plus an account table and a detail
// table per code: for i = 2 this gives 帐户_B02 and 帐户明细_B02. Only B01 to B05 get tables, which the
// missing-account-table test relies on.
QString accountsSql()
{
    QString sql = QString::fromUtf8(TestSchema::MoneyConfig);
    for (int i = 1; i <= 5; ++i)
        sql += QStringLiteral("CREATE TABLE 帐户_B0%1 (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                              "indexID INTEGER, 备注 TEXT);\n"
                              "CREATE TABLE 帐户明细_B0%1 (indexID INTEGER);\n")
                   .arg(i);
    return sql;
}

QStringList lastBank()
{
    // Returns every T_LastBank row as name|code, for example "青禾高新|B02"; an empty list means
    // nothing is remembered.
    return TestDb::rows(QStringLiteral("SELECT * FROM T_LastBank"), Connection::catalogueName());
}

// Closes every account list window as soon as it is shown, noting what the user saw then.
class AccountListCloser
{
public:
    // One record per account window shown. dialogVisible and dialogRow capture the bank dialog's
    // visibility and current grid row at that moment, with -1 when no form is watched or no grid
    // is found.
    struct Opened
    {
        QString title;
        QString table; // the account table the window opened
        bool dialogVisible;
        int dialogRow;
    };

    AccountListCloser()
    {
        // The handler is keyed by BankOptionForm and gets the window while it is shown. The table
        // comes from the AccountTableModel named ADOQuery1 and is empty if there is none. Closing
        // the window lets the test's click return.
        m_answerer.always("BankOptionForm", [this](QDialog *window) {
            auto *grid = m_form ? m_form->findChild<QTableView *>("DBGridEh1") : nullptr;
            const auto *model = window->findChild<AccountTableModel *>("ADOQuery1");
            opened.append({window->windowTitle(), model ? model->table() : QString(),
                           m_form && m_form->isVisible(), grid ? grid->currentIndex().row() : -1});
            window->close();
        });
    }
    // open() calls this right after constructing the dialog. Without it, dialogVisible reads false
    // and dialogRow reads -1.
    void watch(BankDialog *form) { m_form = form; }
    QList<Opened> opened;

private:
    ModalAnswerer m_answerer;
    // Not owned: the test's m_form owns the dialog, and cleanup resets that before this object.
    BankDialog *m_form = nullptr;
};
} // namespace

class BankListFormTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void show_loadsLastBankAndList();
    void manyColumns_scrollSidewaysWithCodeColumnKept();
    void show_failureIsToldAndOkNamesTheMissingColumn_data();
    void show_failureIsToldAndOkNamesTheMissingColumn();
    void rows_oddPaleBlueEvenWhiteSelectedTextRed_data();
    void rows_oddPaleBlueEvenWhiteSelectedTextRed();
    void choose_remembersOneBankAndStaysOpen_data();
    void choose_remembersOneBankAndStaysOpen();
    void missingAccountTable_toldAndNothingWritten_data();
    void missingAccountTable_toldAndNothingWritten();
    void ok_refusesIncompleteOrUnsafeCode_data();
    void ok_refusesIncompleteOrUnsafeCode();
    void lastBankButton_opensLastBankWithoutWriting_data();
    void lastBankButton_opensLastBankWithoutWriting();
    void rename_handedToRowAndStoredWhenRowMoves();
    void rename_typedNameTakenAndStoredByButtons_data();
    void rename_typedNameTakenAndStoredByButtons();
    void rename_droppedWhenDialogCloses_data();
    void rename_droppedWhenDialogCloses();
    void nameEditor_showsTwentyChineseCharacters();
    void nameEditor_readOnlyWhereNamesCannotBeStored_data();
    void nameEditor_readOnlyWhereNamesCannotBeStored();

private:
    // The optional bank is passed to the BankDialog constructor as the one the main window used
    // earlier in the run.
    BankDialog *open(const QString &statement, const std::optional<Bank> &earlier = {});
    // The widget lookups go by object name, so the dialog's names DBGridEh1, LaskBankEdit and
    // DBEditEh1 must stay as they are.
    QTableView *grid() const { return m_form->findChild<QTableView *>("DBGridEh1"); }
    QLineEdit *edit(const char *name) const { return m_form->findChild<QLineEdit *>(name); }
    void click(const char *button);
    void selectRow(int row);
    void activate();
    // m_mainForm has one QToolButton, LastUseButton, so the first one found is the caption that
    // bankUsed rewrites.
    QString lastUseCaption() const { return m_mainForm->findChild<QToolButton *>()->text(); }

    // Reset in cleanup in the reverse of the order in which later objects depend on earlier ones.
    std::unique_ptr<Fixture> m_fixture;
    std::unique_ptr<MessageCatcher> m_catcher;
    std::unique_ptr<AccountListCloser> m_closer;
    std::unique_ptr<QWidget> m_mainForm;
    std::unique_ptr<BankDialog> m_form;
};

void BankListFormTest::init()
{
    // QTest calls init before every test function and every data row, so each case starts from
    // freshly written catalogue and accounts databases. The Config directory is created under the
    // fixture path before connecting.
    m_fixture = std::make_unique<Fixture>();
    m_fixture->writeCatalogue(Catalogue);
    m_fixture->writeAccounts(accountsSql());
    QDir().mkpath(m_fixture->path("Config"));
    m_fixture->connect();
    m_catcher = std::make_unique<MessageCatcher>();
    m_closer = std::make_unique<AccountListCloser>();
    // Stands in for the main window: the dialog tells it the bank used, for its last-use button.
    m_mainForm = std::make_unique<QWidget>();
    m_mainForm->setObjectName("MainForm");
    auto *button = new QToolButton(m_mainForm.get());
    button->setObjectName("LastUseButton");
    // This caption is what the tests expect while no bankUsed signal has arrived.
    button->setText("最近使用");
}

void BankListFormTest::cleanup()
{
    // The dialog goes first because m_closer points at it and its bankUsed connection targets the
    // button owned by m_mainForm. The fixture goes last, after everything opened on its databases.
    m_form.reset();
    m_closer.reset();
    m_catcher.reset();
    m_mainForm.reset();
    m_fixture.reset();
}

BankDialog *BankListFormTest::open(const QString &statement, const std::optional<Bank> &earlier)
{
    m_form = std::make_unique<BankDialog>(statement, earlier);
    auto *lastUse = m_mainForm->findChild<QToolButton *>("LastUseButton");
    // lastUse is the context object, so the connection ends with the button. The lambda copies
    // only the bank name into the caption.
    connect(m_form.get(), &BankDialog::bankUsed, lastUse,
            [lastUse](const Bank &bank) { lastUse->setText(bank.name); });
    // The tests check that the dialog keeps this title; the account windows get their own
    // "----用户列表" titles.
    m_form->setWindowTitle("青禾银行----列表");
    // Watched before show so an account window opened by any later click sees this form.
    m_closer->watch(m_form.get());
    m_form->show();
    return m_form.get();
}

void BankListFormTest::click(const char *button)
{
    auto *target = m_form->findChild<QToolButton *>(button);
    // QVERIFY returns from this helper only, so a missing button records the failure while the
    // caller keeps running.
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton);
}

void BankListFormTest::selectRow(int row)
{
    QTableView *view = grid();
    // Clicks the centre of the name cell in viewport coordinates, so the row must already be on
    // screen; five rows of 25 pixels fit.
    const QRect cell = view->visualRect(view->model()->index(row, 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(view->currentIndex().row(), row);
}

void BankListFormTest::activate()
{
    QApplication::setActiveWindow(m_form.get());
    // Tests that depend on focus moving between editor and grid call this first; it fails if the
    // window never becomes active.
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void BankListFormTest::show_loadsLastBankAndList()
{
    // A remembered bank, so the read-only last-bank editor has a name to show on opening.
    TestDb::exec("INSERT INTO T_LastBank VALUES ('云岫营业部', 'B04')",
                 Connection::catalogueName());
    open(BankList);
    QVERIFY2(m_catcher->boxes().isEmpty(), qPrintable(m_catcher->texts().join('|')));
    // The dialog is fixed in size: minimum equals maximum, 447 high.
    QCOMPARE(m_form->height(), 447);
    QVERIFY(m_form->width() >= 375); // grown for the name editor, if at all
    QCOMPARE(m_form->minimumSize(), m_form->maximumSize());
    QCOMPARE(m_form->windowTitle(), QStringLiteral("青禾银行----列表"));
    QCOMPARE(edit("LaskBankEdit")->text(), QStringLiteral("云岫营业部"));
    QVERIFY(!edit("LaskBankEdit")->isEnabled());

    QTableView *view = grid();
    QHeaderView *titles = view->horizontalHeader();
    QCOMPARE(view->model()->rowCount(), 5);
    QCOMPARE(view->model()->columnCount(), 3);
    QCOMPARE(view->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("开户地区"));
    // The code column is held at 80 while the others share the rest, so the header length matches
    // the viewport width exactly.
    QCOMPARE(titles->sectionSize(0), 80);
    QCOMPARE(titles->length(), view->viewport()->width()); // fitted: nothing to scroll sideways
    // Widening one column shrinks the others, so the total stays equal to the viewport and no
    // horizontal scroll appears.
    titles->resizeSection(1, 150); // as the user's drag does: the others make room
    QCOMPARE(titles->sectionSize(1), 150);
    QCOMPARE(titles->length(), view->viewport()->width());
    QCOMPARE(view->rowHeight(0), 25);
    // Row labels count from 1: model row 4 is labelled 5.
    QCOMPARE(view->verticalHeader()->model()->headerData(4, Qt::Vertical).toInt(), 5);
    // Row 0 starts current and selected, so the name editor shows its name, 青禾城东.
    QCOMPARE(view->currentIndex().row(), 0);
    QCOMPARE(view->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(edit("DBEditEh1")->text(), QStringLiteral("青禾城东"));
    QVERIFY(!edit("DBEditEh1")->isReadOnly());

    selectRow(3);
    QCOMPARE(edit("DBEditEh1")->text(), QStringLiteral("云岫营业部")); // follows the row

    // The grid fills its frame: no empty coloured bar below it.
    QVERIFY(!m_form->findChild<QWidget *>("DBGridEh1Footer"));
    // The grid's parent layout holds the grid alone.
    QCOMPARE(view->parentWidget()->layout()->count(), 1);
}

void BankListFormTest::manyColumns_scrollSidewaysWithCodeColumnKept()
{
    QStringList columns{"银行编码", "银行名称"};
    // Adds 第3列 to 第18列, giving 18 columns with the two bank columns first.
    for (int i = 3; i <= 18; ++i)
        columns << QStringLiteral("第%1列").arg(i);
    // join(" TEXT,") plus a trailing " TEXT" yields "银行编码 TEXT,银行名称 TEXT,…,第18列 TEXT".
    TestDb::exec("CREATE TABLE Wide (" + columns.join(" TEXT,") + " TEXT)",
                 Connection::catalogueName());
    TestDb::exec(
        "INSERT INTO Wide (银行编码, 银行名称, 第18列) VALUES ('B01', '青禾城东', '末列的值')",
        Connection::catalogueName());
    open("SELECT * FROM Wide");
    QVERIFY2(m_catcher->boxes().isEmpty(), qPrintable(m_catcher->texts().join('|')));

    QTableView *view = grid();
    QHeaderView *titles = view->horizontalHeader();
    QCOMPARE(titles->count(), 18);
    QCOMPARE(titles->sectionSize(0), 80);
    for (int column = 1; column < 18; ++column) {
        // QTableView declares sizeHintForColumn protected; calling it through the public base
        // declaration still reaches the table's override. Every column after the first must be at
        // least as wide as its content and its title.
        const int content = qMax(static_cast<QAbstractItemView *>(view)->sizeHintForColumn(column),
                                 titles->sectionSizeHint(column));
        QVERIFY2(titles->sectionSize(column) >= content, qPrintable(columns.at(column)));
    }
    // Columns widened to their content overflow the viewport, so a horizontal scroll range
    // appears.
    QVERIFY(titles->length() > view->viewport()->width());
    QVERIFY(view->horizontalScrollBar()->maximum() > 0);

    // The last column can be brought into view and read whole.
    const QModelIndex last = view->model()->index(0, 17);
    view->scrollTo(last);
    QVERIFY(view->viewport()->rect().contains(view->visualRect(last)));

    // Wide enough for all of them again: fitted as before, nothing to scroll.
    m_form->setMinimumSize(0, 0);
    m_form->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_form->resize(titles->length() + 200, 447);
    // The header refits after the resize event is handled, so this is polled until it matches or
    // times out.
    QTRY_COMPARE(titles->length(), view->viewport()->width());
    QCOMPARE(titles->sectionSize(0), 80);
}

void BankListFormTest::show_failureIsToldAndOkNamesTheMissingColumn_data()
{
    // change is SQL run on the catalogue beforehand (empty means store a last bank instead); told
    // is the message on opening; okError is the message when OK is clicked on the broken list.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("told");
    QTest::addColumn<QString>("lastBankShown");
    QTest::addColumn<QString>("okError");

    const QString noName = QStringLiteral("银行列表缺少“银行名称”列！");
    QTest::newRow("no last-bank table")
        << "DROP TABLE T_LastBank" << BankList << DatabaseError << "" << noName;
    // When the statement yields no columns at all, the OK message names the missing name column,
    // not the code column.
    QTest::newRow("statement fails")
        << ""
        << "SELECT * FROM T_Nothing" << DatabaseError << "青禾城东" << noName;
    QTest::newRow("no name column")
        << ""
        << "SELECT 银行编码,开户地区 FROM T_BankList" << noName << "青禾城东" << noName;
    QTest::newRow("no code column")
        << ""
        << "SELECT 银行名称 FROM T_BankList" << QStringLiteral("银行列表缺少“银行编码”列！")
        << "青禾城东" << QStringLiteral("银行列表缺少“银行编码”列！");
}

void BankListFormTest::show_failureIsToldAndOkNamesTheMissingColumn()
{
    QFETCH(QString, change);
    QFETCH(QString, statement);
    QFETCH(QString, told);
    QFETCH(QString, lastBankShown);
    QFETCH(QString, okError);
    // Storing a last bank in the other rows proves that the last bank still loads when the list
    // itself fails.
    if (!change.isEmpty())
        TestDb::exec(change, Connection::catalogueName());
    else
        TestDb::exec("INSERT INTO T_LastBank VALUES ('青禾城东', 'B01')",
                     Connection::catalogueName());
    open(statement);
    QCOMPARE(m_catcher->texts(), QStringList{told});
    QCOMPARE(edit("LaskBankEdit")->text(), lastBankShown);

    // Clears the opening message so only the one from OK is compared.
    m_catcher->clear();
    activate();
    click("OKButton");
    QCOMPARE(m_catcher->texts(), QStringList{okError});
    // A broken list is reported with a critical icon, no account window opens, and the dialog
    // stays open.
    QCOMPARE(m_catcher->boxes().first().icon, QMessageBox::Critical);
    QVERIFY(m_closer->opened.isEmpty());
    QVERIFY(m_form->isVisible());
}

void BankListFormTest::rows_oddPaleBlueEvenWhiteSelectedTextRed_data()
{
    QTest::addColumn<int>("selected");
    // Index 2 is the third record and index 1 the second, so both parities of selection are
    // covered.
    QTest::newRow("odd record selected") << 2;
    QTest::newRow("even record selected") << 1;
}

void BankListFormTest::rows_oddPaleBlueEvenWhiteSelectedTextRed()
{
    QFETCH(int, selected);
    open(BankList);
    selectRow(selected);
    QTableView *view = grid();
    const QImage image = view->viewport()->grab().toImage();
    const QColor paleBlue(239, 244, 251);
    for (int row = 0; row < 5; ++row) {
        // Right end of the code cell: background only, clear of text and lines.
        const QRect code = view->visualRect(view->model()->index(row, 0));
        // Samples 6 pixels inside the right edge of the code cell, at its vertical centre, where
        // only background shows.
        const QColor background = image.pixelColor(code.right() - 6, code.center().y());
        // Even indexes, which are the odd 1-based records, are pale blue. The selected row is
        // checked too, so selection must not repaint the background.
        QCOMPARE(background, row % 2 == 0 ? paleBlue : QColor(Qt::white));

        int redPixels = 0;
        const QRect line = code.united(view->visualRect(view->model()->index(row, 2)));
        for (int y = line.top(); y <= line.bottom(); ++y)
            for (int x = line.left(); x <= line.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Counts strongly red pixels across the row from the code cell to the region cell.
                // Only the selected row's text may yield more than 20.
                redPixels += c.red() > 200 && c.green() < 90 && c.blue() < 90;
            }
        QVERIFY2((redPixels > 20) == (row == selected), qPrintable(QString::number(row)));
    }
}

void BankListFormTest::choose_remembersOneBankAndStaysOpen_data()
{
    QTest::addColumn<bool>("doubleClick");
    QTest::newRow("OK button") << false;
    QTest::newRow("double click") << true;
}

void BankListFormTest::choose_remembersOneBankAndStaysOpen()
{
    QFETCH(bool, doubleClick);
    open(BankList);
    QCOMPARE(edit("LaskBankEdit")->text(), QString());
    // A double click lands on the region cell of the row just selected; the alternative is the OK
    // button.
    auto choose = [&](int row) {
        selectRow(row);
        if (doubleClick) {
            QTableView *view = grid();
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {},
                               view->visualRect(view->model()->index(row, 2)).center());
        } else {
            click("OKButton");
        }
    };

    // T_LastBank starts empty, so the first choice inserts a row. The window opens on 帐户_ plus the
    // code, titled name plus "----用户列表", while the dialog stays visible on the same row.
    choose(1);
    QCOMPARE(lastBank(), QStringList{"青禾高新|B02"}); // inserted into the empty table
    QCOMPARE(m_closer->opened.size(), 1);
    QCOMPARE(m_closer->opened.first().table, QStringLiteral("帐户_B02"));
    QCOMPARE(m_closer->opened.first().title, QStringLiteral("青禾高新----用户列表"));
    QVERIFY(m_closer->opened.first().dialogVisible);
    QCOMPARE(edit("LaskBankEdit")->text(), QStringLiteral("青禾高新"));
    QCOMPARE(lastUseCaption(), QStringLiteral("青禾高新"));
    QVERIFY(m_form->isVisible());
    QCOMPARE(grid()->currentIndex().row(), 1);

    // Choosing the same bank again opens a second window.
    click("OKButton"); // the same bank again
    QCOMPARE(m_closer->opened.size(), 2);
    QCOMPARE(m_closer->opened.last().title, QStringLiteral("青禾高新----用户列表"));

    choose(2);
    // The quoted name replaces the stored row, so lastBank still returns one row.
    QCOMPARE(lastBank(), QStringList{"O'Brien 支行|B03"}); // overwritten, never a second row
    QCOMPARE(m_closer->opened.last().title, QStringLiteral("O'Brien 支行----用户列表"));
    QCOMPARE(lastUseCaption(), QStringLiteral("O'Brien 支行"));
    QCOMPARE(edit("LaskBankEdit")->text(), QStringLiteral("O'Brien 支行"));
    QVERIFY2(m_catcher->boxes().isEmpty(), qPrintable(m_catcher->texts().join('|')));
    QVERIFY(m_form->isVisible());
}

void BankListFormTest::missingAccountTable_toldAndNothingWritten_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("OK button") << "OKButton";
    QTest::newRow("last bank button") << "LastBankButton";
}

void BankListFormTest::missingAccountTable_toldAndNothingWritten()
{
    QFETCH(QString, button);
    // Lower-case b07 is in the list while B07 is remembered, and accountsSql created no table for
    // either.
    TestDb::exec("INSERT INTO T_BankList VALUES ('M', 'b07', '南陌城西', '')",
                 Connection::catalogueName());
    TestDb::exec("INSERT INTO T_LastBank VALUES ('南陌城西', 'B07')", Connection::catalogueName());
    open("SELECT 银行编码,银行名称 FROM T_BankList WHERE 所属='M'");
    // Drops anything shown on opening, so exactly one box must come from the click.
    m_catcher->clear();

    click(qPrintable(button));
    QCOMPARE(m_catcher->boxes().size(), 1);
    const MessageCatcher::Box box = m_catcher->boxes().first();
    QCOMPARE(box.icon, QMessageBox::Warning);
    // OK builds the table name from the row's code and the last bank button from the stored code,
    // each keeping its letter case. The raw SQLite "no such table" text must not reach the user.
    QVERIFY2(box.text.contains(button == "OKButton" ? "帐户_b07" : "帐户_B07"),
             qPrintable(box.text));
    QVERIFY2(!box.text.contains("no such table"), qPrintable(box.text));
    // Nothing is written: the stored row, the caption and the last-bank editor keep their earlier
    // values.
    QCOMPARE(lastBank(), QStringList{"南陌城西|B07"});
    QVERIFY(m_closer->opened.isEmpty());
    QCOMPARE(lastUseCaption(), QStringLiteral("最近使用"));
    QCOMPARE(edit("LaskBankEdit")->text(), QStringLiteral("南陌城西"));
}

void BankListFormTest::ok_refusesIncompleteOrUnsafeCode_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("text");

    // Icons are stored as ints so the data column has a plain type; the test compares them through
    // an int cast.
    const int info = QMessageBox::Information;
    const int warning = QMessageBox::Warning;
    // Blank, NULL, whitespace-and-control codes and an empty list get the Incomplete information
    // box. A quote or a path separator gets a warning that quotes the code.
    QTest::newRow("blanks") << Refused << 0 << "空白编码"
                            << "   " << info << Incomplete;
    QTest::newRow("null") << Refused << 1 << "没有编码"
                          << "" << info << Incomplete;
    QTest::newRow("tab, blank, control")
        << Refused << 2 << "控制字符编码" << QString::fromLatin1("\t \x01") << info << Incomplete;
    // WHERE 0 gives no rows, so nothing is selected when OK is clicked.
    QTest::newRow("empty list") << "SELECT 银行编码,银行名称 FROM T_BankList WHERE 0" << 0 << ""
                                << "" << info << Incomplete;
    QTest::newRow("quote") << Refused << 3 << "引号编码"
                           << "B0'1" << warning << "银行编码 \"B0'1\" 含有引号，不能使用！";
    QTest::newRow("path") << Refused << 4 << "路径编码"
                          << "../B01" << warning
                          << "银行编码 \"../B01\" 含有路径分隔符，不能使用！";
}

void BankListFormTest::ok_refusesIncompleteOrUnsafeCode()
{
    QFETCH(QString, statement);
    QFETCH(int, row);
    QFETCH(int, icon);
    QFETCH(QString, text);
    open(statement);
    // Skipped for the empty list, where selectRow would find no cell.
    if (grid()->model()->rowCount() > 0)
        selectRow(row);
    click("OKButton");

    QCOMPARE(m_catcher->texts(), QStringList{text});
    QCOMPARE(int(m_catcher->boxes().first().icon), icon);
    // The caught box's ownerName must be BankListForm.
    QCOMPARE(m_catcher->boxes().first().ownerName, QStringLiteral("BankListForm"));
    QVERIFY(lastBank().isEmpty());
    QVERIFY(m_closer->opened.isEmpty());
    QCOMPARE(lastUseCaption(), QStringLiteral("最近使用"));
}

void BankListFormTest::lastBankButton_opensLastBankWithoutWriting_data()
{
    // stored is the row put in T_LastBank (empty for none), held is the bank passed to the dialog,
    // and opened/code are the window expected. A stored row takes precedence over the held bank:
    // the first case opens B04, not B02.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("heldName");
    QTest::addColumn<QString>("heldCode");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("code");

    QTest::newRow("stored bank") << "INSERT INTO T_LastBank VALUES ('云岫营业部', 'B04')"
                                 << "青禾高新"
                                 << "B02"
                                 << "云岫营业部"
                                 << "B04";
    QTest::newRow("none stored, one chosen before") << ""
                                                    << "青禾高新"
                                                    << "B02"
                                                    << "青禾高新"
                                                    << "B02";
    QTest::newRow("none at all") << ""
                                 << ""
                                 << ""
                                 << ""
                                 << "";
    // A stored code of one blank is not replaced by the held bank; it produces the database-query
    // message instead of a window.
    QTest::newRow("blank stored code") << "INSERT INTO T_LastBank VALUES ('空白', ' ')"
                                       << "青禾高新"
                                       << "B02"
                                       << ""
                                       << " ";
}

void BankListFormTest::lastBankButton_opensLastBankWithoutWriting()
{
    QFETCH(QString, stored);
    QFETCH(QString, heldName);
    QFETCH(QString, heldCode);
    QFETCH(QString, opened);
    QFETCH(QString, code);
    if (!stored.isEmpty())
        TestDb::exec(stored, Connection::catalogueName());
    // Taken before opening, because the last bank button must leave T_LastBank exactly as it was.
    const QStringList before = lastBank();
    // The bank the main window opened last in this run.
    open(BankList,
         heldName.isEmpty() ? std::nullopt : std::optional<Bank>(Bank{heldName, heldCode}));
    const QString shownBefore = edit("LaskBankEdit")->text();
    activate();
    click("LastBankButton");

    QCOMPARE(lastBank(), before);
    QCOMPARE(edit("LaskBankEdit")->text(), shownBefore);
    QVERIFY(m_form->isVisible());
    // With no window expected, code tells the two notes apart: empty means nothing was ever used,
    // a blank code means the stored data is bad.
    if (opened.isEmpty()) {
        // Nothing remembered and nothing chosen is no fault: the note alone says so.
        QCOMPARE(m_catcher->texts(),
                 code.isEmpty()
                     ? QStringList{"您还没有使用过栏目的记录!"}
                     : QStringList{"糟糕！数据库查询错误：缺少必要参数，请确保数据库完整性！"});
        QVERIFY(m_closer->opened.isEmpty());
        QCOMPARE(lastUseCaption(), QStringLiteral("最近使用"));
        return;
    }
    QVERIFY2(m_catcher->boxes().isEmpty(), qPrintable(m_catcher->texts().join('|')));
    QCOMPARE(m_closer->opened.size(), 1);
    QCOMPARE(m_closer->opened.first().title, opened + "----用户列表");
    QCOMPARE(m_closer->opened.first().table, "帐户_" + code);
    QCOMPARE(lastUseCaption(), opened);
}

void BankListFormTest::rename_handedToRowAndStoredWhenRowMoves()
{
    open(BankList);
    activate();
    QLineEdit *name = edit("DBEditEh1");
    name->setFocus();
    name->selectAll();
    name->insert("青禾新城"); // typed; key events carry Latin-1 only
    // While the text is only in the editor, the grid's model still has the old name.
    QCOMPARE(grid()->model()->index(0, 1).data().toString(), QStringLiteral("青禾城东"));

    grid()->setFocus(); // the editor hands its text to the row
    // Moving focus to the grid commits the text to the model, but the catalogue still holds the
    // old name.
    QCOMPARE(grid()->model()->index(0, 1).data().toString(), QStringLiteral("青禾新城"));
    QVERIFY(TestDb::rows("SELECT 银行名称 FROM T_BankList WHERE 所属='A' AND 银行编码='B01'",
                         Connection::catalogueName()) == QStringList{"青禾城东"});

    click("OKButton"); // takes the name as the row holds it, stored or not
    // OK takes the name from the model, so the remembered row and the window title already use the
    // new name.
    QCOMPARE(lastBank(), QStringList{"青禾新城|B01"});
    QCOMPARE(m_closer->opened.last().title, QStringLiteral("青禾新城----用户列表"));

    // Moving to another row writes the rename to the database. Only the 'A' row of B01 changes,
    // and the editor follows the new row.
    selectRow(2);
    QCOMPARE(TestDb::rows("SELECT 所属, 银行名称 FROM T_BankList WHERE 银行编码='B01'",
                          Connection::catalogueName()),
             (QStringList{"Z|青禾城东", "A|青禾新城"}));
    QCOMPARE(name->text(), QStringLiteral("O'Brien 支行"));
    QVERIFY2(m_catcher->boxes().isEmpty(), qPrintable(m_catcher->texts().join('|')));
}

void BankListFormTest::rename_typedNameTakenAndStoredByButtons_data()
{
    QTest::addColumn<QString>("button");
    // OK opens the selected row with the typed name. The last bank button opens the stored B04,
    // yet both store the typed name in the catalogue.
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("remembered");
    QTest::newRow("OK button") << "OKButton"
                               << "青禾新城"
                               << "青禾新城|B01";
    QTest::newRow("last bank button") << "LastBankButton"
                                      << "云岫营业部"
                                      << "云岫营业部|B04";
}

void BankListFormTest::rename_typedNameTakenAndStoredByButtons()
{
    QFETCH(QString, button);
    QFETCH(QString, opened);
    QFETCH(QString, remembered);
    TestDb::exec("INSERT INTO T_LastBank VALUES ('云岫营业部', 'B04')",
                 Connection::catalogueName());
    open(BankList);
    activate();
    QLineEdit *name = edit("DBEditEh1");
    name->setFocus();
    name->selectAll();
    name->insert("青禾新城"); // still in the editor: the buttons take no focus

    click(qPrintable(button));
    QVERIFY2(m_catcher->boxes().isEmpty(), qPrintable(m_catcher->texts().join('|')));
    QCOMPARE(TestDb::rows("SELECT 所属, 银行名称 FROM T_BankList WHERE 银行编码='B01'",
                          Connection::catalogueName()),
             (QStringList{"Z|青禾城东", "A|青禾新城"}));
    QCOMPARE(lastBank(), QStringList{remembered});
    QCOMPARE(m_closer->opened.size(), 1);
    QCOMPARE(m_closer->opened.first().title, opened + "----用户列表");
    QCOMPARE(lastUseCaption(), opened);
    // The editor keeps the typed text after the click.
    QCOMPARE(name->text(), QStringLiteral("青禾新城"));
}

void BankListFormTest::rename_droppedWhenDialogCloses_data()
{
    QTest::addColumn<bool>("handedToRow");
    QTest::addColumn<bool>("closeBox");
    // The three combinations are: text committed to the row or still in the editor, each closed
    // with 取消, and a committed text closed through the window's close box.
    QTest::newRow("handed to the row, 取消") << true << false;
    QTest::newRow("still in the editor, 取消") << false << false;
    QTest::newRow("handed to the row, close box") << true << true;
}

void BankListFormTest::rename_droppedWhenDialogCloses()
{
    QFETCH(bool, handedToRow);
    QFETCH(bool, closeBox);
    open(BankList);
    activate();
    QLineEdit *name = edit("DBEditEh1");
    name->setFocus();
    name->selectAll();
    // Latin text, so real key clicks can type it.
    QTest::keyClicks(name, "Gone");
    if (handedToRow)
        grid()->setFocus();
    if (closeBox)
        m_form->close();
    else
        click("CancelButton");

    QVERIFY(!m_form->isVisible());
    // Both ways of closing reject the dialog and restore the old name in the model.
    QCOMPARE(m_form->result(), int(QDialog::Rejected));
    QCOMPARE(grid()->model()->index(0, 1).data().toString(), QStringLiteral("青禾城东"));
    // Destroying the dialog first means anything it does on destruction is included before both
    // B01 rows are read back.
    m_form.reset();
    QCOMPARE(TestDb::rows("SELECT 银行名称 FROM T_BankList WHERE 银行编码='B01'",
                          Connection::catalogueName()),
             (QStringList{"青禾城东", "青禾城东"}));
}

void BankListFormTest::nameEditor_showsTwentyChineseCharacters()
{
    open(BankList);
    QLineEdit *name = edit("DBEditEh1");
    // Sets the text, paints so the editor scrolls to keep the cursor visible, then asks which
    // character sits 5 pixels inside the left content edge. 0 means nothing has scrolled off.
    const auto firstShown = [name](const QString &text) {
        name->setText(text); // the cursor at its end
        name->grab();        // the editor scrolls its text while it paints
        return name->cursorPositionAt(QPoint(name->contentsRect().left() + 5, name->height() / 2));
    };
    // Twenty characters must fit without scrolling.
    QCOMPARE(firstShown(QStringLiteral("青禾银行城东支行营业部滨江高新区文澜街分")), 0);
    // Thirty copies of one character must scroll, which shows the probe can detect a cut.
    QVERIFY(firstShown(QString(30, QChar(0x4E2D))) > 0); // the measure itself sees a cut

    // What sits beside it stays whole, in the dialog and clear of the editor.
    for (const char *button : {"OKButton", "CancelButton", "LastBankButton"}) {
        // Each button must end inside the dialog, and the name editor must end left of OK.
        const QRect place = m_form->findChild<QToolButton *>(button)->geometry();
        QVERIFY2(place.right() < m_form->width(), button);
    }
    const QRect ok = m_form->findChild<QToolButton *>("OKButton")->geometry();
    QVERIFY(name->geometry().right() < ok.left());
    // The last-bank editor's last pixel is at width − 3, leaving two pixels to the dialog's edge.
    QCOMPARE(edit("LaskBankEdit")->geometry().right(), m_form->width() - 3);
}

void BankListFormTest::nameEditor_readOnlyWhereNamesCannotBeStored_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("one table") << BankList << false;
    // A grouped result and an empty list make the name editor read-only; a plain one-table list
    // leaves it editable.
    QTest::newRow("grouped") << "SELECT 银行编码,银行名称 FROM T_BankList GROUP BY 银行编码"
                             << true;
    QTest::newRow("empty list") << "SELECT 银行编码,银行名称 FROM T_BankList WHERE 0" << true;
}

void BankListFormTest::nameEditor_readOnlyWhereNamesCannotBeStored()
{
    QFETCH(QString, statement);
    QFETCH(bool, readOnly);
    open(statement);
    QCOMPARE(edit("DBEditEh1")->isReadOnly(), readOnly);
}

// The Q_OBJECT class is declared in this .cpp, so its moc output has to be included here for the
// slots to link.
VELMORA_WINDOW_TEST_MAIN(BankListFormTest)
#include "tst_banklistform.moc"
