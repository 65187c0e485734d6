/*
 * Qt Test cases for a bank's account list window: its toolbar, boxes and menu, which columns it
 * shows, how cells format numbers, the column layout saved to Config/<code>BasicInfo.ini on close
 * and read back, the current-row highlight, the switch between row and cell selection, sort, find
 * and copy, and when pending edits are posted or kept. init builds a fresh database from the
 * Accounts script and sets the C locale. cleanup sets the C locale again, because the currency
 * test changes it. The helpers map a field name to its model column with fieldIndex and then to a
 * viewport rectangle, so clicks and pixel samples land on a given cell. B09 has no table and
 * stands for a window that fails to open.
 */
#include "accounts/accountgrid.h"
#include "accounts/accountlistwindow.h"
#include "accounts/accountrowdelegate.h"
#include "accountwindow.h"
#include "fixture.h"
#include "messagecatcher.h"
#include "store/accounttablemodel.h"
#include "store/connection.h"
#include "store/inifile.h"
#include "store/statements.h"
#include "testdb.h"
#include "testmain.h"
#include "testwidgets.h"
#include "widgets/messages.h"
#include "widgets/velmoraapplication.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {
// Key columns in odd letter cases, a blank-led " id" and a dotless "ıd" that are no keys, money,
// plain numbers, a date-time and a yes/no column. 余额 refuses negative amounts.
const char Accounts[] =
    "CREATE TABLE \"帐户_B01\" (Id INTEGER PRIMARY KEY AUTOINCREMENT, INDEXID INTEGER, "
    "orderId INTEGER, 户名 TEXT, \" id\" TEXT, \"ıd\" TEXT, \"Remark \" TEXT, "
    "余额 CURRENCY CHECK (余额 >= 0), 笔数 INTEGER, 利率 REAL, 开户日期 DATETIME, "
    "已销户 BOOLEAN, 备注 TEXT);\n"
    "INSERT INTO \"帐户_B01\" (INDEXID, 户名, 余额, 笔数, 利率, 开户日期, 已销户, 备注) VALUES "
    "(11, '甲', 1234567.5, 1234567, 1234567.5, '2016-08-17T08:58:09', 0, 'a'), "
    "(12, '乙', 0, 2, 0.5, NULL, 1, 'b'), (13, '丙', 3, 3, 3, NULL, 0, 'c'), "
    "(14, '丁', 4, 4, 4, NULL, 0, 'd'), (15, '戊', 5, 5, 5, NULL, 0, 'e'), "
    "(16, '丙二', 6, 6, 6, NULL, 0, 'f');\n"
    "CREATE TABLE \"帐户_B02\" (ID INTEGER PRIMARY KEY, indexID INTEGER, 名称 TEXT, 地址 TEXT, "
    "电话 TEXT);\n"
    "INSERT INTO \"帐户_B02\" (indexID, 名称) VALUES (21, 'x'), (22, 'y'), (23, 'z'), "
    "(24, 'w');\n";

// The titles expected for B01, in order, when there is no cell file. These are the 13 fields less
// Id, INDEXID and orderId. The key names match in any letter case, but " id", with its leading
// blank, and "ıd", with a dotless ı, do not match.
const QStringList B01Shown{"户名", " id",  "ıd",       "Remark ", "余额",
                           "笔数", "利率", "开户日期", "已销户",  "备注"};

int columnOf(const AccountGrid *grid, const QString &field)
{
    return grid->accountModel()->fieldIndex(field);
}

// Viewport rectangle of a cell, found from the field name through columnOf.
QRect cellRect(const AccountGrid *grid, int row, const QString &field)
{
    return grid->visualRect(grid->model()->index(row, columnOf(grid, field)));
}

// Also takes a mouse button, so the selection-mode rows can right-click.
void clickCell(AccountGrid *grid, int row, const QString &field,
               Qt::KeyboardModifiers modifiers = {}, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(grid->viewport(), button, modifiers, cellRect(grid, row, field).center());
}

// The background of a cell, away from its text and lines.
QColor background(const QImage &image, const AccountGrid *grid, int row, const QString &field)
{
    // Samples 3 pixels in from the top-right corner, the same spot the other file's
    // highlightedRows uses.
    const QRect rect = cellRect(grid, row, field);
    return image.pixelColor(rect.right() - 3, rect.top() + 3);
}

bool hasRedText(const QImage &image, const QRect &rect)
{
    // Looks at every pixel in the rectangle. A strong red with little green and blue counts, so
    // the edge pixels of drawn text also match.
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 90 && c.blue() < 90)
                return true;
        }
    }
    return false;
}

} // namespace

class BankOptionFormTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Fixture> m_fixture;

    std::unique_ptr<AccountListWindow> openWindow(const QString &code)
    {
        return AccountWindow::open(code);
    }

    // For "B01" this gives Config/B01BasicInfo.ini under the fixture folder.
    QString layoutPath(const QString &code) const
    {
        return m_fixture->path("Config/" + code + "BasicInfo.ini");
    }

private slots:
    void init();
    void cleanup();

    void window_partsAndGeometry();
    void columns_firstWidthsFitShownValues();
    void columns_keysAndCellFileHidden_data();
    void columns_keysAndCellFileHidden();
    void cells_currencyWithLocaleSeparators_data();
    void cells_currencyWithLocaleSeparators();
    void layout_roundTripPerBank();
    void reopen_keepsColumnsAndSkipsCellFile();
    void open_failureShowsWarningAndOneColumn();
    void rows_highlightIsTheCurrentRowInEachWindow();
    void currentAccount_isTheCurrentRowsAndOutlivesDetail();
    void mouseDown_choosesSelectionMode_data();
    void mouseDown_choosesSelectionMode();
    void selectionModes_multiRowThenCellEditing();
    void grid_sortFindCopySelectAll();
    void grid_lastRowWhileKeysStillComing();
    void deleteKeys_askTheDeleteCommand();
    void close_postsEditFromCellEditor();
    void rowMove_postsEditOrStaysWhenRefused();
    void close_refusedPostOffersBackOrDiscard_data();
    void close_refusedPostOffersBackOrDiscard();
    void close_unwritableLayoutReportedAndCloses();
};

void BankOptionFormTest::init()
{
    m_fixture = std::make_unique<Fixture>();
    m_fixture->writeAccounts(Accounts);
    QDir(m_fixture->dir()).mkpath("Config");
    m_fixture->connect();
    QLocale::setDefault(QLocale::c());
    Messages::setApplicationTitle(QStringLiteral("标题"));
}

void BankOptionFormTest::cleanup()
{
    // Puts the C locale back before the fixture goes, undoing the German locale of the currency
    // rows.
    QLocale::setDefault(QLocale::c());
    m_fixture.reset();
}

void BankOptionFormTest::window_partsAndGeometry()
{
    MessageCatcher catcher;
    auto form = openWindow("B01");
    // The object name is also the owner recorded on the window's boxes, as
    // deleteKeys_askTheDeleteCommand checks.
    QCOMPARE(form->objectName(), QStringLiteral("BankOptionForm"));
    QCOMPARE(form->size(), QSize(934, 635));
    QCOMPARE(form->font().pixelSize(), 12);
    QCOMPARE(form->findChild<QWidget *>("Panel1")->height(), 60);

    const QStringList names{"NewButton",    "ChangButton",   "CopyButton",   "SaveButton",
                            "DeleteButton", "PreviewButton", "DetailButton", "ExitButton",
                            "ExportButton", "UndoButton",    "RedoButton"};
    const QStringList captions{"新增", "修改", "复制", "保存", "删除", "打印",
                               "明细", "退出", "导出", "撤销", "重做"};
    for (int i = 0; i < names.size(); ++i) {
        QToolButton *b = TestWidgets::button(form.get(), qPrintable(names.at(i)));
        QVERIFY2(b, qPrintable(names.at(i)));
        QCOMPARE(b->text(), captions.at(i));
        // Buttons sit side by side, 55 pixels square: button i starts at 55 * i, so ExitButton,
        // the eighth, starts at 385.
        QCOMPARE(b->geometry(), QRect(55 * i, 0, 55, 55));
        QCOMPARE(b->iconSize(), QSize(32, 32));
        QVERIFY(!b->icon().isNull());
    }

    auto *list = form->findChild<QGroupBox *>("GroupBox1");
    auto *editors = form->findChild<QGroupBox *>("GroupBox2");
    QCOMPARE(list->title(), QStringLiteral("用户列表"));
    QCOMPARE(form->findChild<AccountGrid *>("DBGridEh1")->parentWidget(), list);
    // The title is nine blanks, not an empty string.
    QCOMPARE(editors->title(), QString(9, QLatin1Char(' ')));
    QCOMPARE(editors->width(), 282);
    // right() is width − 1, so this keeps the editor box flush with the window's right edge.
    QCOMPARE(editors->geometry().right(), form->width() - 1);
    QCOMPARE(editors->geometry().top(), 60);

    auto *menu = form->findChild<QMenu *>("PopupMenu1");
    QStringList items;
    for (QAction *action : menu->actions())
        items << action->objectName() + "=" + action->text();
    QCOMPARE(items, QStringList({"N4=新增(&N)", "N1=修改(&E)", "N2=复制(&C)", "N3=删除(&D)",
                                 "N5=单元格显示设置", "N6=打印(&P)", "N7=导出(&X)",
                                 "N8=打印本帐户及明细", "HistoryItem=历史(&H)"}));
    // The N5 menu item must run without showing any box.
    menu->findChild<QAction *>("N5")->trigger();
    QVERIFY(catcher.boxes().isEmpty());

    auto *grid = form->grid();
    QCOMPARE(grid->verticalHeader()->defaultSectionSize(), 25);
    // Row headers count from 1, so row 3 reads "4".
    QCOMPARE(grid->model()->headerData(3, Qt::Vertical).toString(), QStringLiteral("4"));
    // A new window is in row mode: one row at a time and no cell editing.
    QCOMPARE(grid->mode(), AccountGrid::Mode::Row);
    QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(grid->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);

    // Made as small as it goes, the window keeps the toolbar whole.
    form->resize(100, 100);
    QCoreApplication::processEvents();
    for (const QString &name : names) {
        const QToolButton *b = TestWidgets::button(form.get(), qPrintable(name));
        QVERIFY2(b->geometry().right() < b->parentWidget()->width(), qPrintable(name));
        QVERIFY2(b->parentWidget()->geometry().right() < form->width(), qPrintable(name));
    }
    QCOMPARE(editors->width(), 282);
}

void BankOptionFormTest::columns_firstWidthsFitShownValues()
{
    // Values wider than their titles, one past the column cap.
    QStringList columns;
    // 字段1 gets 80 copies of one character, far wider than its title, to test the 240-pixel cap on
    // first widths.
    for (int i = 1; i <= 3; ++i)
        columns << QStringLiteral("字段%1 TEXT").arg(i);
    TestDb::exec("CREATE TABLE \"帐户_B03\" (ID INTEGER PRIMARY KEY, indexID INTEGER, 户名 TEXT, "
                 "余额 CURRENCY, " +
                 columns.join(", ") + ")");
    TestDb::exec("INSERT INTO \"帐户_B03\" (indexID, 户名, 余额, 字段1) VALUES (1, '新客户甲', "
                 "1000000.05, '" +
                 QString(80, QChar(0x6C49)) + "')");
    MessageCatcher catcher;
    auto form = openWindow("B03");
    const AccountGrid *grid = form->grid();
    for (const QString &field : {"户名", "余额", "字段1"}) {
        const int column = columnOf(grid, field);
        const QString text = grid->rowDelegate()->cellText(grid->model()->index(0, column));
        const int wanted = grid->fontMetrics().horizontalAdvance(text);
        // A column must fit its first row's text, but never needs to be wider than 240 pixels,
        // whatever the text measures.
        QVERIFY2(grid->columnWidth(column) >= qMin(wanted, 240), qPrintable(field));
    }
    // Opening must show no message at all.
    QCOMPARE(catcher.texts(), QStringList());
}

void BankOptionFormTest::columns_keysAndCellFileHidden_data()
{
    QTest::addColumn<QByteArray>("cellFile");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("no cell file") << QByteArray() << B01Shown;
    // A [用户单元格] key hides the field of that name. Keys are trimmed and compared in any case:
    // "remark" hides "Remark ", " ID " hides " id" and 利率 hides 利率. The value after '=' does not
    // matter. "ıd" stays shown, because dotless ı does not fold to i.
    QTest::newRow("keys trimmed, any case")
        << QByteArray("[用户单元格]\r\nremark=\r\n ID =x\r\n利率=\r\n")
        << QStringList{"户名", "ıd", "余额", "笔数", "开户日期", "已销户", "备注"};
    QTest::newRow("other sections ignored") << QByteArray("[其他]\r\n户名=\r\n") << B01Shown;
}

void BankOptionFormTest::columns_keysAndCellFileHidden()
{
    QFETCH(QByteArray, cellFile);
    QFETCH(QStringList, shown);
    if (!cellFile.isEmpty())
        m_fixture->writeFile("Config/B01Cell.ini", cellFile);
    MessageCatcher catcher;
    auto form = openWindow("B01");
    QVERIFY(catcher.boxes().isEmpty());
    // Hidden fields keep their columns: B01 has 13 fields and the model keeps 13 columns.
    QCOMPARE(form->grid()->model()->columnCount(), 13); // every field has its column
    QCOMPARE(AccountWindow::shownTitles(form->grid()), shown);
}

void BankOptionFormTest::cells_currencyWithLocaleSeparators_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QStringList>("texts"); // 余额 rows 0 and 1, 笔数 and 利率 row 0
    // Money uses the locale's group and decimal marks with two decimals. 笔数 and 利率 show plain
    // numbers with no grouping and a '.' even under German.
    QTest::newRow("C") << QLocale::c()
                       << QStringList{"1,234,567.50", "0.00", "1234567", "1234567.5"};
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany)
                            << QStringList{"1.234.567,50", "0,00", "1234567", "1234567.5"};
}

void BankOptionFormTest::cells_currencyWithLocaleSeparators()
{
    QFETCH(QLocale, locale);
    QFETCH(QStringList, texts);
    // Set before the window opens, so the cells format under this locale. cleanup restores C.
    QLocale::setDefault(locale);
    MessageCatcher catcher;
    auto form = openWindow("B01");
    const AccountGrid *grid = form->grid();
    const auto text = [grid](int row, const QString &field) {
        return grid->rowDelegate()->cellText(grid->model()->index(row, columnOf(grid, field)));
    };
    QCOMPARE(QStringList({text(0, "余额"), text(1, "余额"), text(0, "笔数"), text(0, "利率")}),
             texts);
}

void BankOptionFormTest::layout_roundTripPerBank()
{
    MessageCatcher catcher;
    {
        auto form = openWindow("B01");
        QHeaderView *header = form->grid()->horizontalHeader();
        // "ıd" is the third shown column. It is moved to the front and made 222 wide, and Exit
        // writes the layout.
        const int moved = columnOf(form->grid(), "ıd"); // the third shown column
        QCOMPARE(AccountWindow::shownTitles(form->grid()).at(2), QStringLiteral("ıd"));
        header->moveSection(header->visualIndex(moved), 0);
        header->resizeSection(moved, 222);
        TestWidgets::button(form.get(), "ExitButton")->click();
        QVERIFY(!form->isVisible());
    }
    const IniFile ini(layoutPath("B01"));
    // Each key's value is a comma list. Its first item is the visual position and its second is
    // the width, so ıd saves as "0,222".
    QCOMPARE(ini.value("TDBGridEh", "DBGridEh1.ıd").section(',', 0, 1), QStringLiteral("0,222"));
    // Hidden: visible 0, with the width it will have once shown.
    QCOMPARE(ini.value("TDBGridEh", "DBGridEh1.Id").section(',', 3, 3), QStringLiteral("0"));
    QVERIFY(ini.value("TDBGridEh", "DBGridEh1.Id").section(',', 1, 1).toInt() >= 40);
    // 25 matches the row height the window starts with.
    QCOMPARE(ini.value("TDBGridEh", "(Default)"), QStringLiteral("25,0"));
    const QStringList keys = ini.keys("TDBGridEh");
    // There are 13 column keys plus (Default). The column keys are written in visual order, so the
    // first item of key i is i.
    QCOMPARE(keys.size(), 14);
    for (int i = 0; i < 13; ++i)
        QCOMPARE(ini.value("TDBGridEh", keys.at(i)).section(',', 0, 0).toInt(), i);

    {
        auto form = openWindow("B01");
        QCOMPARE(AccountWindow::shownTitles(form->grid()).first(), QStringLiteral("ıd"));
        QCOMPARE(form->grid()->horizontalHeader()->sectionSize(columnOf(form->grid(), "ıd")), 222);
        form->close();
    }
    {
        // B02's layout is separate and untouched: it shows its three plain fields, and ID and
        // indexID are hidden as keys.
        auto other = openWindow("B02");
        QCOMPARE(AccountWindow::shownTitles(other->grid()), QStringList({"名称", "地址", "电话"}));
        other->close();
    }
    // On a new opening the cell file hides 户名, while the saved order still puts ıd first.
    m_fixture->writeFile("Config/B01Cell.ini", "[用户单元格]\r\n户名=\r\n");
    auto form = openWindow("B01");
    QVERIFY(!AccountWindow::shownTitles(form->grid()).contains("户名"));
    QCOMPARE(AccountWindow::shownTitles(form->grid()).first(), QStringLiteral("ıd"));
}

void BankOptionFormTest::reopen_keepsColumnsAndSkipsCellFile()
{
    MessageCatcher catcher;
    auto form = openWindow("B01");
    AccountGrid *grid = form->grid();
    QHeaderView *header = grid->horizontalHeader();
    const int money = columnOf(grid, "余额");
    header->moveSection(header->visualIndex(money), 0);
    header->resizeSection(money, 150);
    const QStringList before = AccountWindow::shownTitles(grid);
    // Order, width and current row are all set before the reload, so each can be checked after it.
    grid->setCurrentRow(3);

    m_fixture->writeFile("Config/B01Cell.ini", "[用户单元格]\r\n户名=\r\n");
    TestDb::exec("INSERT INTO \"帐户_B01\" (INDEXID, 户名) VALUES (17, '新')");
    // openAccountQuery reads the rows again, including the new account 17, which lands at row 6.
    // It keeps the columns, widths and current row, and does not apply the cell file written in
    // between.
    QVERIFY(form->openAccountQuery());
    QCOMPARE(AccountWindow::shownTitles(grid), before);
    QCOMPARE(header->sectionSize(money), 150);
    QCOMPARE(grid->model()->rowCount(), 7);
    QCOMPARE(grid->currentRow(), 3);
    QCOMPARE(grid->accountModel()->text(6, "户名"), QStringLiteral("新"));
    QVERIFY(catcher.boxes().isEmpty());
}

void BankOptionFormTest::open_failureShowsWarningAndOneColumn()
{
    // A layout saved before for B09. The failed opening and the close must leave this file byte
    // for byte as written.
    const QByteArray saved = "[TDBGridEh]\r\nDBGridEh1.户名=0,120,0,1,0,7,0,0,1\r\n";
    QDir().mkpath(QFileInfo(layoutPath("B09")).absolutePath());
    QFile file(layoutPath("B09"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(saved);
    file.close();
    MessageCatcher catcher;
    auto form = openWindow("B09");
    // The one box is a warning with caption 警告. The window still opens, with a single untitled
    // column and no rows.
    QCOMPARE(catcher.texts(), QStringList{"糟糕！数据库异常！请检查数据完整！"});
    QCOMPARE(catcher.boxes().first().caption, QStringLiteral("警告"));
    QCOMPARE(catcher.boxes().first().icon, QMessageBox::Warning);
    QVERIFY(form->isVisible());
    QCOMPARE(form->grid()->model()->columnCount(), 1);
    QCOMPARE(form->grid()->model()->headerData(0, Qt::Horizontal).toString(), QString());
    QCOMPARE(form->grid()->model()->rowCount(), 0);

    // With no account the Detail button still answers, with its prompt to choose an account.
    TestWidgets::button(form.get(), "DetailButton")->click(); // the toolbar still works
    QCOMPARE(catcher.texts().last(), QStringLiteral("请选择对象用户！"));
    form->close();
    QVERIFY(!form->isVisible());
    // The layout saved last time survives a failed opening.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), saved);
}

void BankOptionFormTest::rows_highlightIsTheCurrentRowInEachWindow()
{
    MessageCatcher catcher;
    // Rows 0, 2 and 4 (records 1, 3 and 5) use this colour when they are not current. The other
    // rows use the palette's base colour.
    const QColor odd(239, 244, 251);
    const QColor sky(166, 202, 240);
    {
        auto form = openWindow("B01");
        AccountGrid *grid = form->grid();
        // A new window starts on its first row, highlighted.
        QCOMPARE(grid->currentRow(), 0);
        QImage image = grid->viewport()->grab().toImage();
        // 余额 is sampled on the current row because 户名, the first shown column, is the framed
        // current cell.
        QCOMPARE(background(image, grid, 0, "余额"), sky);
        QCOMPARE(background(image, grid, 4, "户名"), odd); // record 5
        QCOMPARE(background(image, grid, 3, "户名"), grid->palette().color(QPalette::Base));

        clickCell(grid, 2, "户名");
        image = grid->viewport()->grab().toImage();
        QCOMPARE(background(image, grid, 2, "余额"), sky);
        QCOMPARE(background(image, grid, 2, "笔数"), sky);
        // The current row's name is drawn in red, and a row that is no longer current loses it.
        QVERIFY(hasRedText(image, cellRect(grid, 2, "户名")));
        QCOMPARE(background(image, grid, 0, "余额"), odd);
        QVERIFY(!hasRedText(image, cellRect(grid, 0, "户名")));

        // The highlight follows the keys too, in the whole row.
        QTest::keyClick(grid, Qt::Key_Down);
        image = grid->viewport()->grab().toImage();
        QCOMPARE(background(image, grid, 3, "笔数"), sky);
        QCOMPARE(background(image, grid, 2, "笔数"), odd);
        form->close();
    }
    // The next window does not inherit the row clicked in the last one.
    auto next = openWindow("B02");
    AccountGrid *grid = next->grid();
    const QImage image = grid->viewport()->grab().toImage();
    // B02 starts on its own row 0, not on row 2, which was clicked in the B01 window.
    QCOMPARE(background(image, grid, 0, "地址"), sky); // 名称 is the current cell, framed
    QVERIFY(hasRedText(image, cellRect(grid, 0, "名称")));
    QCOMPARE(background(image, grid, 2, "名称"), odd);
    QVERIFY(!hasRedText(image, cellRect(grid, 3, "名称")));
}

void BankOptionFormTest::currentAccount_isTheCurrentRowsAndOutlivesDetail()
{
    MessageCatcher catcher;
    auto form = openWindow("B01");
    AccountGrid *grid = form->grid();
    // The current number is the current row's indexID: 11 on opening, 12 after clicking row 1.
    QCOMPARE(form->currentAccountNumber(), QStringLiteral("11"));
    clickCell(grid, 1, "户名");
    QCOMPARE(form->currentAccountNumber(), QStringLiteral("12"));

    // 明细 and a double click take the keyboard to the account's lines; the id stays.
    TestWidgets::button(form.get(), "DetailButton")->click();
    QCOMPARE(form->currentAccountNumber(), QStringLiteral("12"));
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("StatementGrid"));
    // A real double click: press and release, then the second press as a double click.
    const QPoint at = cellRect(grid, 3, "户名").center();
    // The first click gives focus back to the grid and makes row 3 current. The double click then
    // moves on to its lines, with 14 as current.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(QApplication::focusWidget(), grid);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("StatementGrid"));
    QCOMPARE(form->currentAccountNumber(), QStringLiteral("14"));
    QVERIFY(catcher.boxes().isEmpty());

    // A window whose table cannot be read selects nothing.
    form->close();
    // B09 has no table, so nothing is current.
    auto broken = openWindow("B09");
    QVERIFY(broken->currentAccountNumber().isEmpty());
}

void BankOptionFormTest::mouseDown_choosesSelectionMode_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("multiRow");
    // Only Ctrl alone or Shift alone with the left button chooses multi-row mode. Right clicks,
    // Ctrl+Shift and any Alt combination choose cell mode.
    QTest::newRow("ctrl + left") << Qt::KeyboardModifiers(Qt::ControlModifier) << Qt::LeftButton
                                 << true;
    QTest::newRow("shift + left") << Qt::KeyboardModifiers(Qt::ShiftModifier) << Qt::LeftButton
                                  << true;
    QTest::newRow("plain left") << Qt::KeyboardModifiers() << Qt::LeftButton << false;
    QTest::newRow("right") << Qt::KeyboardModifiers() << Qt::RightButton << false;
    QTest::newRow("ctrl + right") << Qt::KeyboardModifiers(Qt::ControlModifier) << Qt::RightButton
                                  << false;
    QTest::newRow("ctrl + shift + left")
        << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier) << Qt::LeftButton
        << false;
    QTest::newRow("alt + left") << Qt::KeyboardModifiers(Qt::AltModifier) << Qt::LeftButton
                                << false;
    QTest::newRow("ctrl + alt + left")
        << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier) << Qt::LeftButton << false;
}

void BankOptionFormTest::mouseDown_choosesSelectionMode()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, multiRow);
    MessageCatcher catcher;
    auto form = openWindow("B01");
    AccountGrid *grid = form->grid();
    // Starts in the other mode, so the click has to switch it.
    grid->setMode(multiRow ? AccountGrid::Mode::Cell : AccountGrid::Mode::MultiRow);
    clickCell(grid, 2, "户名", modifiers, button);
    // Right clicks open the popup menu, so it is hidden before the check.
    form->findChild<QMenu *>("PopupMenu1")->hide();
    QCOMPARE(grid->mode(), multiRow ? AccountGrid::Mode::MultiRow : AccountGrid::Mode::Cell);
}

void BankOptionFormTest::selectionModes_multiRowThenCellEditing()
{
    MessageCatcher catcher;
    auto form = openWindow("B01");
    AccountGrid *grid = form->grid();
    // Two Ctrl+clicks select two whole rows. In multi-row mode F2 still opens no editor.
    clickCell(grid, 1, "户名", Qt::ControlModifier);
    clickCell(grid, 3, "余额", Qt::ControlModifier);
    QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(grid->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(grid->selectionModel()->selectedRows().size(), 2);
    QTest::keyClick(grid, Qt::Key_F2);
    QVERIFY(!grid->isEditing());

    // A plain click switches to cell mode: one cell selected, and F2 edits it.
    clickCell(grid, 2, "户名");
    QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectItems);
    QCOMPARE(grid->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(grid->selectionModel()->selectedIndexes().size(), 1);
    QTest::keyClick(grid, Qt::Key_F2);
    QVERIFY(grid->isEditing());
}

void BankOptionFormTest::grid_sortFindCopySelectAll()
{
    MessageCatcher catcher;
    auto form = openWindow("B01");
    AccountGrid *grid = form->grid();
    AccountTableModel *model = grid->accountModel();

    grid->setCurrentRow(0);
    // Shown columns in shown order, joined by tabs: the two key-like columns and "Remark " are
    // empty, money is formatted and the date-time has a space.
    QCOMPARE(grid->selectionText(), QStringLiteral("甲\t\t\t\t1,234,567.50\t1234567\t1234567.5\t"
                                                   "2016-08-17 08:58:09\t0\ta"));
    QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    // Ctrl+A and Ctrl+C put all six rows on the clipboard, one per line, with no newline after the
    // last.
    const QStringList lines = QApplication::clipboard()->text().split('\n');
    QCOMPARE(lines.size(), 6);
    QVERIFY(lines.at(5).startsWith(QStringLiteral("丙二\t")));

    QHeaderView *header = grid->horizontalHeader();
    const int name = columnOf(grid, "户名");
    const QPoint title(header->sectionViewportPosition(name) + header->sectionSize(name) / 2,
                       header->height() / 2);
    // A click on the title sorts ascending, and a second click sorts descending, which puts 丁 on
    // the last row, row 5.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
    QCOMPARE(model->sortColumn(), name);
    QCOMPARE(header->sortIndicatorSection(), name);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    QCOMPARE(model->text(0, "户名"), QStringLiteral("丁")); // U+4E01 sorts first
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(model->text(5, "户名"), QStringLiteral("丁"));

    // Ctrl+F asks for the text; F3 goes on to the next match.
    model->sort(-1);
    grid->setCurrentRow(0);
    // Answers the find dialog that Ctrl+F opens, from inside its modal loop.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->setTextValue(QStringLiteral("丙"));
        dialog->accept();
    });
    QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(grid->currentRow(), 2);
    // F3 finds the next row containing 丙, which is 丙二 on row 5.
    QTest::keyClick(grid, Qt::Key_F3);
    QCOMPARE(grid->currentRow(), 5);
    QVERIFY(catcher.boxes().isEmpty());
    // A search with no match returns false, shows one message and leaves the current row alone.
    QVERIFY(!grid->findNext(QStringLiteral("不存在")));
    QCOMPARE(catcher.texts(), QStringList{"找不到“不存在”！"});
    QCOMPARE(grid->currentRow(), 5);
}

void BankOptionFormTest::grid_lastRowWhileKeysStillComing()
{
    // Built directly from a Bank, without AccountWindow::open. With setKeySteps(2, 2) the model
    // holds 2 rows once shown.
    AccountListWindow form(Bank{QStringLiteral("银行B01"), QStringLiteral("B01")});
    form.accountModel()->setKeySteps(2, 2);
    form.show();
    AccountGrid *grid = form.grid();
    QCOMPARE(grid->model()->rowCount(), 2);
    grid->setCurrentRow(0);
    // Ctrl+End must load the remaining rows, 6 in all, and land on the last.
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(grid->model()->rowCount(), 6);
    QCOMPARE(grid->currentRow(), 5);
}

void BankOptionFormTest::deleteKeys_askTheDeleteCommand()
{
    MessageCatcher catcher(QMessageBox::Cancel);
    auto form = openWindow("B01");
    AccountGrid *grid = form->grid();
    grid->setCurrentRow(1);
    // Ctrl+Delete, the Delete button and menu item N3 each ask the same question. Cancel keeps all
    // six rows in the model and in the table.
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    TestWidgets::button(form.get(), "DeleteButton")->click();
    form->findChild<QAction *>("N3")->trigger();
    QCOMPARE(catcher.texts(), QStringList(3, QStringLiteral("是否删除所选用户，删除后不恢复！")));
    QCOMPARE(catcher.boxes().first().ownerName, QStringLiteral("BankOptionForm"));
    QCOMPARE(grid->model()->rowCount(), 6);
    QCOMPARE(TestDb::stored("SELECT COUNT(*) FROM \"帐户_B01\"").toInt(), 6);
}

void BankOptionFormTest::close_postsEditFromCellEditor()
{
    MessageCatcher catcher;
    auto form = openWindow("B01");
    AccountGrid *grid = form->grid();
    clickCell(grid, 1, "户名");
    QTest::keyClick(grid, Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->selectAll();
    // The typed text is still only in the open cell editor, so the table keeps 乙.
    QTest::keyClicks(editor, "Zed");
    QCOMPARE(TestDb::stored("SELECT 户名 FROM \"帐户_B01\" WHERE INDEXID=12").toString(),
             QStringLiteral("乙"));

    // Exit posts the open editor's text before the window closes.
    TestWidgets::button(form.get(), "ExitButton")->click();
    QVERIFY(!form->isVisible());
    QCOMPARE(TestDb::stored("SELECT 户名 FROM \"帐户_B01\" WHERE INDEXID=12").toString(),
             QStringLiteral("Zed"));
    QVERIFY(catcher.boxes().isEmpty());
}

void BankOptionFormTest::rowMove_postsEditOrStaysWhenRefused()
{
    MessageCatcher catcher;
    auto form = openWindow("B01");
    AccountGrid *grid = form->grid();
    AccountTableModel *model = form->accountModel();
    grid->setCurrentRow(1);
    // A value set on row 1 is posted when the current row moves on.
    QVERIFY(model->setData(model->index(1, columnOf(grid, "备注")), "moved on"));
    grid->setCurrentRow(2);
    QVERIFY(!model->hasPending());
    QCOMPARE(TestDb::stored("SELECT 备注 FROM \"帐户_B01\" WHERE INDEXID=12").toString(),
             QStringLiteral("moved on"));

    // −1 breaks the CHECK on 余额. The move to row 4 brings one critical box and returns to row 2,
    // which may happen once events run, hence QTRY. Row 2 stays pending and the table keeps 3.
    QVERIFY(model->setData(model->index(2, columnOf(grid, "余额")), -1));
    grid->setCurrentRow(4);
    QCOMPARE(catcher.boxes().size(), 1);
    QCOMPARE(catcher.boxes().first().icon, QMessageBox::Critical);
    QTRY_COMPARE(grid->currentRow(), 2);
    QCOMPARE(model->pendingRow(), 2);
    QCOMPARE(TestDb::stored("SELECT 余额 FROM \"帐户_B01\" WHERE INDEXID=13").toDouble(), 3.0);
}

void BankOptionFormTest::close_refusedPostOffersBackOrDiscard_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("staysOpen");
    QTest::newRow("back to the window") << QMessageBox::Cancel << true;
    QTest::newRow("discard the change") << QMessageBox::Discard << false;
}

void BankOptionFormTest::close_refusedPostOffersBackOrDiscard()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, staysOpen);
    // The catcher answers the close question with the row's button.
    MessageCatcher catcher(answer);
    auto form = openWindow("B01");
    AccountTableModel *model = form->accountModel();
    QVERIFY(model->setData(model->index(0, columnOf(form->grid(), "余额")), -1));

    // Closing tries to post the refused −1. Cancel keeps the window open and the row pending, and
    // writes no layout. Discard drops the row, closes and writes the layout. Either way the table
    // keeps 1234567.5.
    form->close();
    QCOMPARE(catcher.boxes().size(), 1);
    QVERIFY(catcher.texts().first().contains(QStringLiteral("修改未能保存")));
    QCOMPARE(form->isVisible(), staysOpen);
    QCOMPARE(model->hasPending(), staysOpen);
    QCOMPARE(QFile::exists(layoutPath("B01")), !staysOpen);
    QCOMPARE(TestDb::stored("SELECT 余额 FROM \"帐户_B01\" WHERE INDEXID=11").toDouble(),
             1234567.5);
}

void BankOptionFormTest::close_unwritableLayoutReportedAndCloses()
{
    // A folder is made where the layout file goes, so the layout cannot be written. Closing still
    // closes, with one warning box.
    QDir(m_fixture->dir()).mkpath("Config/B01BasicInfo.ini"); // a folder where the file goes
    MessageCatcher catcher;
    auto form = openWindow("B01");
    form->close();
    QVERIFY(!form->isVisible());
    QCOMPARE(catcher.boxes().size(), 1);
    QCOMPARE(catcher.boxes().first().caption, QStringLiteral("警告"));
    QVERIFY(catcher.texts().first().startsWith(QStringLiteral("列布局未能保存")));
}

VELMORA_WINDOW_TEST_MAIN(BankOptionFormTest)
#include "tst_bankoptionform.moc"
