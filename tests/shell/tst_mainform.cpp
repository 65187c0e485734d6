/*
 * Drives the main window end to end against fixture databases, checking its layout, how the
 * catalogue list loads and reloads, and what opening an entry or the last-used bank does. Each
 * test builds its catalogue rows as SQL text with menuRow, and Setup writes them into the fixture
 * before constructing and showing a MainWindow, so the window's first load sees them. Message
 * boxes land in the MessageCatcher that Setup holds. Modal dialogs the window opens are answered
 * by a DialogAnswerer, which records each one's title, object name and a note taken while it was
 * open. Tests create the answerer before the action that opens a dialog.
 */
#include "fixture.h"
#include "messagecatcher.h"
#include "modalanswerer.h"
#include "shell/artwork.h"
#include "shell/cataloguepicture.h"
#include "shell/commandline.h"
#include "shell/mainwindow.h"
#include "store/accounttablemodel.h"
#include "store/connection.h"
#include "store/connectionstring.h"
#include "testmain.h"
#include "testpicture.h"
#include "testschema.h"
#include "widgets/messages.h"
#include "widgets/textdecoder.h"
#include "widgets/velmoraapplication.h"

#include <QBuffer>
#include <QDialog>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QLabel>
#include <QListWidget>
#include <QRawFont>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QtEndian>

namespace {
// Catalogue script: the shared last-bank and menu tables, then a bank list where each group letter
// A, B and C holds exactly one bank, so a bank-list statement on a group yields a single row.
const QString Schema = QString::fromUtf8(TestSchema::LastBank) + TestSchema::Menu +
                       "CREATE TABLE T_BankList (组 TEXT, 银行编码 TEXT, 银行名称 TEXT);\n"
                       "INSERT INTO T_BankList VALUES ('A', 'B01', '青禾银行城东支行');\n"
                       "INSERT INTO T_BankList VALUES ('B', 'B02', '北辰银行');\n"
                       "INSERT INTO T_BankList VALUES ('C', 'B03', '南岸银行');\n";
// Accounts script: money settings plus TestSchema::plainBank for codes B01 and B02 only; B03 gets
// nothing.
const QString Accounts = QString::fromUtf8(TestSchema::MoneyConfig) + TestSchema::plainBank("B01") +
                         TestSchema::plainBank("B02");

// Message texts the window is expected to show, compared verbatim with what MessageCatcher
// recorded.
const QString ConfigError = QStringLiteral("配置错误！或此栏目未授权，请联系作者！");
const QString DataErrorBox = QStringLiteral("数据异常！请检查数据完整！");
const QString MissingParameterBox =
    QStringLiteral("糟糕！数据库查询错误：缺少必要参数，请确保数据库完整性！");
const QString NoRecord = QStringLiteral("您还没有使用过栏目的记录!");

// Makes an SQL string literal by doubling each single quote and wrapping the result in quotes, so
// O'Brien becomes 'O''Brien'. The text is taken by value, so replace only changes the copy.
QString quoted(QString text)
{
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QLatin1String("''")) +
           QLatin1Char('\'');
}

// One T_Menu row; the bank list it names is a statement that runs.
QString menuRow(int type, const QString &name, const QString &group = QStringLiteral("A"),
                const QByteArray &image = TestPicture::bmp(Qt::darkCyan))
{
    // The group goes into the literal unescaped, which holds for the one-letter groups used here;
    // the whole statement is then quoted as a column value by quoted().
    const QString bankSql =
        QStringLiteral("SELECT 银行编码,银行名称 FROM T_BankList WHERE 组='%1'").arg(group);
    // Columns are type, name, bank-list statement and picture. The picture is written as an X'..'
    // blob of its hex bytes, so any bytes, damaged ones included, reach the table unchanged.
    return QStringLiteral("INSERT INTO T_Menu VALUES (%1, %2, %3, X'%4');\n")
        .arg(type)
        .arg(quoted(name), quoted(bankSql), QString::fromLatin1(image.toHex()));
}

// The banks a dialog on the group's bank list shows.
QString bankSqlOf(const QString &group)
{
    // Mirrors T_BankList in Schema: the comma-joined code and name of the one bank in each group,
    // the same string listedBanks builds for a one-row grid. An unknown group gives an empty
    // string.
    static const QHash<QString, QString> banks{
        {"A", "B01,青禾银行城东支行"}, {"B", "B02,北辰银行"}, {"C", "B03,南岸银行"}};
    return banks.value(group);
}

// The rows of the open bank dialog's grid: what the statement it was given read.
QString listedBanks()
{
    // Reads whichever modal widget is active at the moment of the call; with no dialog, no grid
    // named DBGridEh1 or no model, the result is empty.
    QWidget *dialog = QApplication::activeModalWidget();
    const auto *grid = dialog ? dialog->findChild<QTableView *>("DBGridEh1") : nullptr;
    if (!grid || !grid->model())
        return {};
    // Cells join with commas and rows with '|', so one bank in group A gives exactly
    // bankSqlOf("A").
    QStringList rows;
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < grid->model()->columnCount(); ++column)
            cells << grid->model()->index(row, column).data().toString();
        rows << cells.join(',');
    }
    return rows.join('|');
}

// Item captions in list order, used to compare what was loaded and in which order.
QStringList names(const QListWidget *view)
{
    QStringList result;
    for (int i = 0; i < view->count(); ++i)
        result << view->item(i)->text();
    return result;
}

// Answers every modal dialog the window opens, noting the bank list it found.
class DialogAnswerer : public ModalAnswerer
{
public:
    // Each dialog's note is the grid contents from listedBanks, so a test can compare it with
    // bankSqlOf to see which group's statement the dialog ran.
    DialogAnswerer() { noteWith(listedBanks); }
};
} // namespace

// One QtTest case per private slot; the _data slots feed the table-driven cases of the same name.
class MainFormTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void window_showsDesignedComponents();
    void window_smallestKeepsCommandsAndBandWhole();
    void categoryButtons_switchCatalogue();
    void load_emptyCategory_showsNothingQuietly();
    void load_itemShowsItsOwnPicture();
    void load_failingStatement_showsDatabaseErrorAndEmptyView();
    void load_damagedPicture_placeholderEntryStillOpens_data();
    void load_damagedPicture_placeholderEntryStillOpens();
    void lateRead_changedOrFailingCatalogue_leavesPictureOut_data();
    void lateRead_changedOrFailingCatalogue_leavesPictureOut();
    void resize_reloadsPrivateOncePerBurst();
    void resize_firstAfterShowUntouched_laysOutWithoutReading();
    void entry_opensOnClickEnterOrSpaceNotOnArrows();
    void entry_keyboardStartsAtTheFirstUnselected();
    void selection_looksUpTrimmedName_data();
    void selection_looksUpTrimmedName();
    void selection_failingLookup_showsConfigError();
    void lastUse_opensLastBank_data();
    void lastUse_opensLastBank();
    void timer_setsCaptionFromTitle();
    void statusBar_saysWhatIsOpen_data();
    void statusBar_saysWhatIsOpen();
    void bannerButtons_helpAndAboutOpenExitCloses();

private:
    // A shown window on a fixture catalogue.
    struct Setup
    {
        // Both databases are written before the window exists, so its first load reads these rows.
        // The list is found by its object name ListView1 and stays owned by the form.
        explicit Setup(const QString &menuRows)
        {
            fixture.writeCatalogue(Schema + menuRows);
            fixture.writeAccounts(Accounts);
            form = std::make_unique<MainWindow>();
            view = form->findChild<QListWidget *>(QStringLiteral("ListView1"));
            form->show();
        }
        QToolButton *button(const char *name) const
        {
            return form->findChild<QToolButton *>(QLatin1String(name));
        }
        // Clicks the centre of the row's item rectangle in viewport coordinates. The row must
        // exist and lie inside the viewport for the click to land on it, which is why one test
        // scrolls first.
        void click(int row) const
        {
            const QRect rect = view->visualItemRect(view->item(row));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        }

        // Members are destroyed in reverse order, so the window goes first, then the catcher, then
        // the fixture it was built on.
        Fixture fixture;
        MessageCatcher catcher;
        std::unique_ptr<MainWindow> form;
        QListWidget *view = nullptr;
    };
};

void MainFormTest::init()
{
    // This title is what later cases expect as message-box captions and as the caption the timer
    // applies.
    Messages::setApplicationTitle(QStringLiteral("标题"));
}

void MainFormTest::window_showsDesignedComponents()
{
    Setup s({});
    QVERIFY(QTest::qWaitForWindowExposed(s.form.get()));
    const QFont font = s.form->font();
    // The face 宋体 stands for on this system, asked for by its own name.
    QCOMPARE(QFontInfo(font).family(), QFontInfo(QFont(QStringLiteral("宋体"))).family());
    // Pixel sizes rather than point sizes, so the check does not depend on the screen's
    // resolution.
    QCOMPARE(font.pixelSize(), 12);
    // Bold captions thicken that same face: its bold file is not loaded for them.
    const QFont bold = s.form->findChild<QToolButton *>(QStringLiteral("LastUseButton"))->font();
    QVERIFY(bold.bold());
    QCOMPARE(QRawFont::fromFont(bold).familyName(), QRawFont::fromFont(font).familyName());
    QCOMPARE(QRawFont::fromFont(bold).styleName(), QRawFont::fromFont(font).styleName());
    for (const char *name : {"Panel1", "Panel2", "Panel3", "GroupBox1", "StatusBar1", "Timer1"})
        QVERIFY2(s.form->findChild<QObject *>(QLatin1String(name)), name);

    // Command buttons are 182 by 65 and stacked 65 apart starting at top 5: 5, 70, 135, 200, 265,
    // 330.
    const struct
    {
        const char *name;
        const char *caption;
        int top;
        bool visible;
    } commands[] = {
        {"LastUseButton", "最近使用", 5, true},  {"PrivateButton", "对私账户", 70, true},
        {"PublicButton", "对公账户", 135, true}, {"InputButton", "模板导入", 200, true},
        {"SetButton", "联系我们", 265, true},    {"DataButton", "设置数据库", 330, true}};
    for (const auto &c : commands) {
        QToolButton *b = s.button(c.name);
        QVERIFY2(b, c.name);
        QCOMPARE(b->text(), QString::fromUtf8(c.caption));
        // Geometry is relative to the button's parent, so this checks placement inside its panel.
        QCOMPARE(b->geometry(), QRect(0, c.top, 182, 65));
        QCOMPARE(b->isVisibleTo(s.form.get()), c.visible);
        QCOMPARE(b->iconSize(), QSize(32, 32));
    }
    QToolButton *lastUse = s.button("LastUseButton");
    QCOMPARE(lastUse->font().pixelSize(), 11);
    QVERIFY(lastUse->font().bold());
    QCOMPARE(lastUse->palette().color(QPalette::ButtonText), QColor(Qt::red));

    // The top band's buttons stay at its right edge.
    auto *band = s.form->findChild<QWidget *>(QStringLiteral("Panel1"));
    // SpeedButton1 starts 89 from the band's right edge and SpeedButton3 51 from it; with 36 wide
    // buttons that leaves 89 − 36 − 51 = 2 pixels between them.
    QCOMPARE(band->height(), 97);
    // Picture and caption are one button each.
    QCOMPARE(s.button("SpeedButton1")->geometry(), QRect(band->width() - 89, 35, 36, 56));
    QCOMPARE(s.button("SpeedButton3")->geometry(), QRect(band->width() - 51, 35, 36, 56));
    QVERIFY(!s.button("SpeedButton2")->isVisibleTo(s.form.get()));

    QStringList texts;
    QList<int> widths;
    // Status-bar labels in child order: three caption and value pairs.
    for (QLabel *panel : s.form->statusBar()->findChildren<QLabel *>()) {
        texts << panel->text();
        widths << panel->width();
    }
    // One version everywhere: the build's, as --version and 联系我们 give it.
    QCOMPARE(texts, QStringList({"登陆状态：", "已打开本机数据", "版本号：",
                                 "V" + CommandLine::version(), "更新公告：", "见项目主页"}));
    // The first two widths are checked apart: the first is fixed at 65, the second only bounded
    // below by 80.
    QCOMPARE(widths.mid(2), QList<int>({50, 50, 65, 100}));
    QVERIFY(widths.at(0) == 65 && widths.at(1) >= 80);

    QCOMPARE(s.view->viewMode(), QListView::IconMode);
    QCOMPARE(s.view->selectionMode(), QAbstractItemView::SingleSelection);
}

void MainFormTest::window_smallestKeepsCommandsAndBandWhole()
{
    Setup s(menuRow(1, "甲"));
    QVERIFY(QTest::qWaitForWindowExposed(s.form.get()));
    // Asks for 100 by 100; the window must refuse to go that small, keeping room for the 182-wide
    // command column and the 97-high band.
    s.form->resize(100, 100);
    QCoreApplication::processEvents();
    QVERIFY(s.form->width() > 185 && s.form->height() > 97);

    const QRect window = s.form->rect();
    for (const QWidget *part : s.form->findChildren<QWidget *>()) {
        // Only visible buttons and labels whose parent has no layout are checked, since a layout
        // already keeps its children inside.
        if (!part->isVisibleTo(s.form.get()) || part->parentWidget()->layout() ||
            (!qobject_cast<const QToolButton *>(part) && !qobject_cast<const QLabel *>(part)))
            continue; // laid out by hand: buttons, pictures and captions
        // The child's rectangle in window coordinates must fit the window, and its geometry must
        // also fit its own parent.
        const QRect place(part->mapTo(s.form.get(), QPoint()), part->size());
        QVERIFY2(window.contains(place) && part->parentWidget()->rect().contains(part->geometry()),
                 qPrintable(part->objectName() + " " + part->parentWidget()->objectName()));
    }
    // The band's buttons keep clear of its title, the catalogue shows a whole picture.
    for (const char *name : {"SpeedButton1", "SpeedButton3"})
        QVERIFY(s.button(name)->x() > Artwork::bannerTitleRight());
    // The viewport must hold at least one grid cell in each direction, so one picture is shown
    // whole.
    QVERIFY(s.view->viewport()->width() >= s.view->gridSize().width());
    QVERIFY(s.view->viewport()->height() >= s.view->gridSize().height());
}

void MainFormTest::categoryButtons_switchCatalogue()
{
    // Database order, not name order.
    Setup s(menuRow(1, "丙") + menuRow(2, "公甲") + menuRow(1, "甲") + menuRow(2, "公乙") +
            menuRow(1, "乙"));
    // Only the category 1 rows, in insertion order, with the category 2 rows between them left
    // out.
    QCOMPARE(names(s.view), QStringList({"丙", "甲", "乙"}));
    QCOMPARE(s.form->currentCategory(), 1);

    s.button("PublicButton")->click();
    QCOMPARE(names(s.view), QStringList({"公甲", "公乙"}));
    QCOMPARE(s.form->currentCategory(), 2);

    s.button("PrivateButton")->click();
    QCOMPARE(names(s.view), QStringList({"丙", "甲", "乙"}));
    QCOMPARE(s.form->currentCategory(), 1);
    // Switching back and forth raises no message box.
    QVERIFY(s.catcher.boxes().isEmpty());
}

void MainFormTest::load_emptyCategory_showsNothingQuietly()
{
    Setup s(menuRow(1, "甲"));
    s.button("PublicButton")->click();
    // An empty category is a plain empty list, not an error.
    QCOMPARE(s.view->count(), 0);
    QVERIFY(s.catcher.boxes().isEmpty());
}

void MainFormTest::load_itemShowsItsOwnPicture()
{
    // Colours and sizes pair by index; each picture is a solid colour, so the centre pixel (63,
    // 18) of the 126 by 36 icon tells which picture an item got.
    const QList<QColor> colours = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::magenta};
    // Pictures of other sizes still fill their own item.
    const QList<QSize> sizes = {{126, 36}, {252, 72}, {126, 36}, {63, 18}, {126, 36}};
    QString coloured;
    for (int i = 0; i < colours.size(); ++i)
        coloured +=
            menuRow(1, QStringLiteral("行%1").arg(i), "A", TestPicture::bmp(colours[i], sizes[i]));
    // The same again far below the window's first screen, where pictures are made when asked
    // for.
    const int filler = 100;
    QString rows = coloured;
    for (int i = 0; i < filler; ++i)
        rows += menuRow(1, QStringLiteral("填%1").arg(i));
    Setup s(rows + coloured);
    // Five coloured rows, 100 fillers and five coloured rows again: 110 items, the second coloured
    // block starting at row 105.
    QCOMPARE(s.view->count(), 2 * colours.size() + filler);
    QCOMPARE(s.view->iconSize(), QSize(126, 36));
    // Checks the block at row 0 and the one at row 105 with the same expected colours.
    for (const int first : {0, int(colours.size()) + filler}) {
        for (int i = 0; i < colours.size(); ++i) {
            const QImage shown = s.view->item(first + i)->icon().pixmap(QSize(126, 36)).toImage();
            QCOMPARE(shown.size(), QSize(126, 36));
            QCOMPARE(shown.pixelColor(63, 18), colours[i]);
        }
    }
}

void MainFormTest::load_failingStatement_showsDatabaseErrorAndEmptyView()
{
    Fixture fixture;
    // Without TestSchema::Menu in the catalogue, the load's statement fails as soon as the window
    // is built.
    fixture.writeCatalogue(TestSchema::LastBank);
    fixture.writeAccounts(Accounts);
    MessageCatcher catcher;
    MainWindow form;
    form.show();
    QCOMPARE(catcher.texts(), QStringList{"糟糕！数据库异常！请检查数据完整！"});
    // The first box has no owner name.
    QCOMPARE(catcher.boxes().first().ownerName, QString());

    form.findChild<QToolButton *>("PublicButton")->click();
    // Switching category reloads and fails again: a second box, yet the category still changes and
    // the list stays empty.
    QCOMPARE(catcher.boxes().size(), 2);
    QCOMPARE(form.currentCategory(), 2);
    QCOMPARE(form.findChild<QListWidget *>("ListView1")->count(), 0);
}

void MainFormTest::load_damagedPicture_placeholderEntryStillOpens_data()
{
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<int>("before");
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // A well-formed PNG still counts as damaged here: every row expects the same bitmap-invalid
    // message.
    QImage(126, 36, QImage::Format_RGB32).save(&buffer, "PNG");
    // A bitmap header that claims 40000 × 40000 pixels.
    QByteArray huge = TestPicture::bmp(Qt::red);
    // Overwrites the width and height fields at offsets 18 and 22 of the bitmap info header in
    // place; the other bytes stay as made.
    qToLittleEndian<qint32>(40000, huge.data() + 18);
    qToLittleEndian<qint32>(40000, huge.data() + 22);
    // Far down the list the entry is out of view, its picture made only when asked for; the
    // bytes are still looked at as the load reads them.
    for (const int before : {2, 100}) {
        // With 100 entries before it, the damaged one starts out of view; each kind of damage runs
        // both in view and out of view.
        const QByteArray where = before > 2 ? " out of view" : "";
        QTest::newRow("not a picture" + where) << QByteArray("no bitmap here") << before;
        // Only the first 40 bytes of a valid bitmap survive.
        QTest::newRow("cut short" + where) << TestPicture::bmp(Qt::red).left(40) << before;
        QTest::newRow("another format" + where) << png << before;
        QTest::newRow("40000 squared" + where) << huge << before;
    }
}

// One damaged picture is one entry with its caption for a picture: the others load, one message
// names it, and it opens as any other.
void MainFormTest::load_damagedPicture_placeholderEntryStillOpens()
{
    QFETCH(QByteArray, picture);
    QFETCH(int, before);
    QString rows;
    QStringList shown;
    for (int i = 0; i < before; ++i) {
        shown << QStringLiteral("甲%1").arg(i);
        rows += menuRow(1, shown.last());
    }
    // The damaged entry uses group B so its dialog's note can be told apart from the group-A
    // entries around it.
    Setup s(rows + menuRow(1, "坏", "B", picture) + menuRow(1, "丁"));
    QCOMPARE(names(s.view), shown + QStringList({"坏", "丁"}));
    QCOMPARE(s.catcher.boxes().size(), 1);
    const MessageCatcher::Box box = s.catcher.boxes().first();
    // The single message names the damaged entry in quotes and not the one after it, so loading
    // went on past it without a second box.
    QVERIFY2(box.text.contains("“坏”") && !box.text.contains("丁"), qPrintable(box.text));
    QCOMPARE(box.informativeText, QStringLiteral("Bitmap image is not valid."));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.caption, QStringLiteral("标题"));
    // A placeholder stands in: neither the icon nor its pixmap at the catalogue's cell size is
    // null.
    QVERIFY(!s.view->item(before)->icon().isNull());
    QVERIFY(!s.view->item(before)->icon().pixmap(CataloguePicture::cellSize()).isNull());

    QVERIFY(QTest::qWaitForWindowExposed(s.form.get()));
    DialogAnswerer answerer;
    // Scrolls first so the click lands on the item when it sits 100 rows down.
    s.view->scrollToItem(s.view->item(before));
    s.click(before);
    QCOMPARE(answerer.windows().size(), 1);
    QCOMPARE(answerer.windows().first().title, QStringLiteral("坏----列表"));
    QCOMPARE(answerer.windows().first().note, bankSqlOf("B"));
}

void MainFormTest::lateRead_changedOrFailingCatalogue_leavesPictureOut_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<QList<QColor>>("shown"); // an invalid colour: no picture
    const QColor none;
    const QColor placeholder = Qt::transparent; // the caption in a grey frame
    QTest::newRow("unchanged") << ""
                               << "" << QList<QColor>{Qt::red, Qt::green, Qt::blue};
    // Renaming the middle entry after the load leaves a different name at its place, so its late
    // read leaves the picture out.
    QTest::newRow("renamed") << "UPDATE T_Menu SET F_BankName='改' WHERE F_BankName='远乙'"
                             << "catalogue changed" << QList<QColor>{Qt::red, none, Qt::blue};
    // Replaces the middle picture with a three-byte blob; that entry gets the placeholder instead
    // of nothing.
    QTest::newRow("damaged") << "UPDATE T_Menu SET F_Image=X'424D00' WHERE F_BankName='远乙'"
                             << "not shown" << QList<QColor>{Qt::red, placeholder, Qt::blue};
    // Every later entry moves up a place: none is where its name says any more.
    QTest::newRow("removed") << "DELETE FROM T_Menu WHERE F_BankName='远甲'"
                             << "catalogue changed" << QList<QColor>{none, none, none};
    // Without the table every late read fails and all three entries stay without a picture.
    QTest::newRow("table gone") << "DROP TABLE T_Menu"
                                << "not read" << QList<QColor>{none, none, none};
}

// Pictures far down the list are read when they come into view; the catalogue may have changed
// or fail by then.
void MainFormTest::lateRead_changedOrFailingCatalogue_leavesPictureOut()
{
    QFETCH(QString, change);
    QFETCH(QString, logged);
    QFETCH(QList<QColor>, shown);
    const int filler = 100;
    QString rows;
    for (int i = 0; i < filler; ++i)
        rows += menuRow(1, QStringLiteral("填%1").arg(i));
    rows += menuRow(1, "远甲", "A", TestPicture::bmp(Qt::red)) +
            menuRow(1, "远乙", "A", TestPicture::bmp(Qt::green)) +
            menuRow(1, "远丙", "A", TestPicture::bmp(Qt::blue));
    Setup s(rows);
    QCOMPARE(s.view->count(), filler + 3);
    // The change runs after the load, on the catalogue connection the window uses, before any far
    // entry's icon is asked for. The expected warning is registered here because the late read
    // that logs it happens at the pixmap calls below.
    if (!change.isEmpty()) {
        QSqlQuery query(QSqlDatabase::database(Connection::catalogueName()));
        QVERIFY2(query.exec(change), qPrintable(query.lastError().text()));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(logged));
    }
    for (int i = 0; i < shown.size(); ++i) {
        const QPixmap pixmap = s.view->item(filler + i)->icon().pixmap(QSize(126, 36));
        // Placeholder entries are told by their corner pixel, the grey frame 0x808080; the others
        // compare the centre pixel, an invalid colour standing for a null pixmap.
        if (shown[i] == QColor(Qt::transparent)) {
            QCOMPARE(pixmap.toImage().pixelColor(0, 0), QColor(0x80, 0x80, 0x80));
            continue;
        }
        QCOMPARE(pixmap.isNull() ? QColor() : pixmap.toImage().pixelColor(63, 18), shown[i]);
    }
    // Captions stay as loaded whatever happened to the catalogue since, and late failures only
    // log, never open a box.
    QCOMPARE(names(s.view).mid(filler), QStringList({"远甲", "远乙", "远丙"}));
    QVERIFY(s.catcher.boxes().isEmpty());
}

void MainFormTest::resize_reloadsPrivateOncePerBurst()
{
    Setup s(menuRow(1, "甲") + menuRow(1, "乙") + menuRow(2, "公甲") + menuRow(2, "公乙"));
    QVERIFY(QTest::qWaitForWindowExposed(s.form.get()));
    QTest::qWait(300); // let the resizes of showing settle
    DialogAnswerer answerer;
    s.button("PublicButton")->click();
    // Opens the second public entry so the test can later see that the reload reset both the
    // category and the selection.
    s.click(1);
    QCOMPARE(answerer.titles(), QStringList{"公乙----列表"});
    QCOMPARE(s.view->selectedItems().size(), 1);

    // Counts catalogue reads from here on, after the public switch and the click.
    QSignalSpy reads(s.form.get(), &MainWindow::catalogueRead);
    // A loaded machine can stall between two resizes for longer than the window waits for a
    // burst to settle; such a stall ends one burst and starts another.
    int stalls = 0;
    QElapsedTimer gap;
    gap.start();
    // 25 resizes, each a few pixels larger; every step that took 80 ms or more counts as a stall
    // that may have split the burst.
    for (int i = 0; i < 25; ++i) {
        s.form->resize(900 + i * 7, 600 + i * 3);
        QCoreApplication::processEvents();
        if (gap.restart() >= 80)
            ++stalls;
    }
    // Final size 900 + 168 by 600 + 72, that is 1068 by 672.
    QCOMPARE(s.form->size(), QSize(900 + 24 * 7, 600 + 24 * 3));
    // At least one read must come, and no more than one per burst: 1 plus the stalls.
    QTRY_VERIFY(reads.size() >= 1);
    QTest::qWait(300);
    QVERIFY2(reads.size() <= 1 + stalls, qPrintable(QString::number(reads.size())));
    // A reload returns to the private category with nothing selected.
    QCOMPARE(names(s.view), QStringList({"甲", "乙"}));
    QCOMPARE(s.form->currentCategory(), 1);
    QVERIFY(s.view->selectedItems().isEmpty());
    QCOMPARE(answerer.windows().size(), 1); // reloading opens nothing
}

// The window manager's maximise comes just after the show.
void MainFormTest::resize_firstAfterShowUntouched_laysOutWithoutReading()
{
    QString rows;
    for (int i = 0; i < 30; ++i)
        rows += menuRow(1, QStringLiteral("甲%1").arg(i));
    Setup s(rows);
    QVERIFY(QTest::qWaitForWindowExposed(s.form.get()));
    QSignalSpy reads(s.form.get(), &MainWindow::catalogueRead);
    QTest::qWait(300);
    QCOMPARE(reads.size(), 0);
    // Items per row at the shown width; the item at that index is the first to wrap onto the
    // second row.
    const int columns = s.view->viewport()->width() / s.view->gridSize().width();
    const QRect wrapped = s.view->visualItemRect(s.view->item(columns));
    QVERIFY(wrapped.top() > s.view->visualItemRect(s.view->item(0)).top());

    // Widening by two cells is the first resize after show; the list must lay itself out again
    // without a read.
    s.form->resize(s.form->width() + 2 * s.view->gridSize().width(), s.form->height());
    QTest::qWait(300);
    QCOMPARE(reads.size(), 0);
    QCOMPARE(s.view->visualItemRect(s.view->item(columns)).top(),
             s.view->visualItemRect(s.view->item(0)).top()); // laid out for the new width
    QCOMPARE(s.view->count(), 30);

    // Later resizes read the catalogue again, as ever.
    s.form->resize(s.form->width() - 10, s.form->height());
    QTRY_COMPARE(reads.size(), 1);
}

void MainFormTest::entry_opensOnClickEnterOrSpaceNotOnArrows()
{
    Setup s(menuRow(1, "甲", "A") + menuRow(1, "乙", "B") + menuRow(1, "丙", "C"));
    QVERIFY(QTest::qWaitForWindowExposed(s.form.get()));
    DialogAnswerer answerer;

    s.click(0);
    QCOMPARE(answerer.windows().size(), 1);
    const ModalAnswerer::Seen first = answerer.windows().first();
    QCOMPARE(first.objectName, QStringLiteral("BankListForm"));
    QCOMPARE(first.title, QStringLiteral("甲----列表"));
    QVERIFY(!first.hasParent);
    QCOMPARE(first.note, bankSqlOf("A"));
    QVERIFY(first.dialog.isNull()); // freed once closed

    s.click(0); // already selected: opens again
    QCOMPARE(answerer.windows().size(), 2);

    // The arrow keys only move; Enter and Space open the entry reached.
    s.view->setFocus();
    QTest::keyClick(s.view, Qt::Key_Right);
    QTest::keyClick(s.view, Qt::Key_Right);
    // After the click on row 0 it is current, so two Right presses reach row 2 without opening
    // anything.
    QCOMPARE(s.view->currentRow(), 2);
    QCOMPARE(answerer.windows().size(), 2);
    QTest::keyClick(s.view, Qt::Key_Return);
    QCOMPARE(answerer.titles().last(), QStringLiteral("丙----列表"));
    QCOMPARE(answerer.windows().last().note, bankSqlOf("C"));
    // Left moves to row 1, whose dialog Space then opens.
    QTest::keyClick(s.view, Qt::Key_Left);
    QTest::keyClick(s.view, Qt::Key_Space);
    QCOMPARE(answerer.titles(),
             QStringList({"甲----列表", "甲----列表", "丙----列表", "乙----列表"}));
    QTest::keyClick(s.view, Qt::Key_Right);
    QTest::keyClick(s.view, Qt::Key_Enter); // the keypad's
    QCOMPARE(answerer.windows().size(), 5);
    QCOMPARE(answerer.titles().last(), QStringLiteral("丙----列表"));

    // Deselecting opens nothing.
    const QRect third = s.view->visualItemRect(s.view->item(2));
    // Ctrl-click on the selected third entry deselects it.
    QTest::mouseClick(s.view->viewport(), Qt::LeftButton, Qt::ControlModifier, third.center());
    QVERIFY(s.view->selectedItems().isEmpty());
    // Clearing the selection in code opens nothing either.
    s.view->clearSelection();
    QCOMPARE(answerer.windows().size(), 5);

    s.click(1);
    QCOMPARE(answerer.windows().size(), 6);
    // A double click, as the window system delivers it, on an entry not yet selected.
    const QPoint entry = s.view->visualItemRect(s.view->item(0)).center();
    // Press, release, press, double-click, release: the whole sequence a real double-click
    // produces. The first click already opens the entry, and the rest must not open it again.
    QTest::mousePress(s.view->viewport(), Qt::LeftButton, {}, entry);
    QTest::mouseRelease(s.view->viewport(), Qt::LeftButton, {}, entry);
    QTest::mousePress(s.view->viewport(), Qt::LeftButton, {}, entry);
    QTest::mouseDClick(s.view->viewport(), Qt::LeftButton, {}, entry);
    QTest::mouseRelease(s.view->viewport(), Qt::LeftButton, {}, entry);
    QCOMPARE(answerer.windows().size(), 7); // opened once
    QCOMPARE(answerer.titles().last(), QStringLiteral("甲----列表"));
    QVERIFY(s.catcher.boxes().isEmpty());
}

void MainFormTest::entry_keyboardStartsAtTheFirstUnselected()
{
    Setup s(menuRow(1, "甲") + menuRow(1, "乙"));
    QVERIFY(QTest::qWaitForWindowExposed(s.form.get()));
    DialogAnswerer answerer;
    // After show, row 0 is current but nothing is selected; Return selects it and opens it.
    QCOMPARE(s.view->currentRow(), 0);
    QVERIFY(s.view->selectedItems().isEmpty());
    QVERIFY(answerer.windows().isEmpty());
    s.view->setFocus();
    QTest::keyClick(s.view, Qt::Key_Return);
    QCOMPARE(answerer.titles(), QStringList{"甲----列表"});
    QCOMPARE(s.view->selectedItems().size(), 1);
}

void MainFormTest::selection_looksUpTrimmedName_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("title"); // empty: no dialog
    QTest::addColumn<QString>("bankListSql");
    QTest::addColumn<QStringList>("boxes");

    QTest::newRow("trailing blanks open their own entry")
        << menuRow(1, "北岸银行  ", "A") << 0 << "北岸银行  ----列表" << bankSqlOf("A")
        << QStringList();
    // Clicking the unpadded row still opens group A's list: names match after trimming, and the
    // first match is the padded row.
    QTest::newRow("padded entry before its unpadded twin")
        << menuRow(1, "澄江银行  ", "A") + menuRow(1, "澄江银行", "B") << 1 << "澄江银行----列表"
        << bankSqlOf("A") << QStringList();
    // The title keeps the name exactly as stored, tab and full-width blank included.
    QTest::newRow("leading tab, blanks and a full-width blank")
        << menuRow(1, "\t 澄江银行\u3000", "A") << 0 << "\t 澄江银行\u3000----列表"
        << bankSqlOf("A") << QStringList();
    // Inner blanks are kept, so only the unpadded row matches and group B opens.
    QTest::newRow("blanks inside the name still count")
        << menuRow(1, "澄江 银行", "A") + menuRow(1, "澄江银行", "B") << 1 << "澄江银行----列表"
        << bankSqlOf("B") << QStringList();
    QTest::newRow("duplicate name opens the first row")
        << menuRow(1, "甲", "A") + menuRow(1, "甲", "B") << 1 << "甲----列表" << bankSqlOf("A")
        << QStringList();
    // The category 2 row is not shown and the lookup stays in the current category, finding group
    // B.
    QTest::newRow("same name in the other category")
        << menuRow(2, "甲", "A") + menuRow(1, "甲", "B") << 0 << "甲----列表" << bankSqlOf("B")
        << QStringList();
    // A quote in the name must not break the lookup statement.
    QTest::newRow("single quote in the name")
        << menuRow(1, "O'Brien银行", "B") << 0 << "O'Brien银行----列表" << bankSqlOf("B")
        << QStringList();
}

void MainFormTest::selection_looksUpTrimmedName()
{
    QFETCH(QString, rows);
    QFETCH(int, selected);
    QFETCH(QString, title);
    QFETCH(QString, bankListSql);
    QFETCH(QStringList, boxes);
    Setup s(rows);
    DialogAnswerer answerer;
    s.click(selected);
    // An empty title expects no dialog at all.
    QCOMPARE(answerer.titles(), title.isEmpty() ? QStringList() : QStringList{title});
    if (!title.isEmpty())
        QCOMPARE(answerer.windows().first().note, bankListSql);
    QCOMPARE(s.catcher.texts(), boxes);
}

void MainFormTest::statusBar_saysWhatIsOpen_data()
{
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<QString>("accounts");
    QTest::addColumn<QString>("status");
    QTest::newRow("complete") << Schema << Accounts << "已打开本机数据";
    // Accounts without the money settings table: the second status panel names that table.
    QTest::newRow("no money settings")
        << Schema << TestSchema::plainBank("B01") << "数据不完整：缺少表 T_MoneyConfig";
    // A catalogue holding only a bank list: the panel names both missing catalogue tables, menu
    // first.
    QTest::newRow("no catalogue tables") << "CREATE TABLE T_BankList (组 TEXT);\n"
                                         << Accounts << "数据不完整：缺少表 T_Menu、T_LastBank";
}

void MainFormTest::statusBar_saysWhatIsOpen()
{
    QFETCH(QString, catalogue);
    QFETCH(QString, accounts);
    QFETCH(QString, status);
    Fixture fixture;
    fixture.writeCatalogue(catalogue);
    fixture.writeAccounts(accounts);
    MessageCatcher catcher;
    MainWindow form;
    form.show();
    QStringList texts;
    for (QLabel *panel : form.statusBar()->findChildren<QLabel *>())
        texts << panel->text();
    // value(1) gives an empty string when fewer than two labels exist, so a missing panel fails
    // the compare instead of crashing.
    QCOMPARE(texts.value(1), status);
}

void MainFormTest::selection_failingLookup_showsConfigError()
{
    Setup s(menuRow(1, "甲"));
    // Drops the menu table in the catalogue file after the window loaded it, so the entry is still
    // listed but the lookup on click fails.
    Fixture::runScript(s.fixture.path("DATA/BankSQL.MDB"), "DROP TABLE T_Menu;\n");
    DialogAnswerer answerer;
    s.click(0);
    QVERIFY(answerer.windows().isEmpty());
    QCOMPARE(s.catcher.texts(), QStringList{ConfigError});
    const MessageCatcher::Box box = s.catcher.boxes().first();
    // The failure is an information box under its own caption, owned by the main form rather than
    // the application title.
    QCOMPARE(box.icon, QMessageBox::Information);
    QCOMPARE(box.caption, QStringLiteral("提示"));
    QCOMPARE(box.ownerName, QStringLiteral("MainForm"));
}

namespace {
// One press of the last-use button: what the catalogue holds beforehand, then the boxes, dialog,
// table and button caption expected.
struct LastUseCase
{
    QString lastBank;    // run after the window was created
    QString earlierName; // opened before in this run; since then T_LastBank emptied
    QString earlierCode;
    QStringList boxes;
    QString title;   // of the account list; empty: no window
    QString table;   // the window opened on
    QString caption; // of the button afterwards
};
} // namespace
// Registers the struct with the meta-type system so addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(LastUseCase)

void MainFormTest::lastUse_opensLastBank_data()
{
    QTest::addColumn<LastUseCase>("c");
    const QString none = QStringLiteral("最近使用");
    // %1 takes raw SQL values, so a case can build names with char() for characters hard to write
    // in a literal.
    const QString recorded = QStringLiteral("INSERT INTO T_LastBank VALUES (%1);\n");
    // clang-format off
    QTest::newRow("recorded bank") << LastUseCase{recorded.arg("'青禾银行', 'B01'"),
        "北辰银行", "B02", {}, "青禾银行----用户列表", "帐户_B01", "青禾银行"};
    // Nothing to open is no fault: the note says all there is to say.
    QTest::newRow("no record, none chosen") << LastUseCase{"",
        "", "", {NoRecord}, "", "", none};
    // With the record gone, the bank opened earlier in the run opens again and keeps its name on
    // the button, though the no-record note is still shown.
    QTest::newRow("no record, chosen earlier") << LastUseCase{"",
        "北辰银行", "B02", {NoRecord}, "北辰银行----用户列表", "帐户_B02", "北辰银行"};
    // A blank code gives the missing-parameter box, no window, and the default caption.
    QTest::newRow("blank code") << LastUseCase{recorded.arg("'青禾银行', ' '"),
        "", "", {MissingParameterBox}, "", "", none};
    QTest::newRow("name of blanks and a tab") << LastUseCase{recorded.arg("' ' || char(9), 'B01'"),
        "", "", {MissingParameterBox}, "", "", none};
    // The bank dialog's rule for blanks: U+3000 and U+00A0 are blanks too.
    QTest::newRow("name of wide and no-break spaces") << LastUseCase{recorded.arg("char(12288, 160), 'B01'"),
        "", "", {MissingParameterBox}, "", "", none};
    // A code with a path separator is refused by name before any table is opened.
    QTest::newRow("code naming a path") << LastUseCase{recorded.arg("'坏', '../B01'"),
        "", "", {"银行编码 \"../B01\" 含有路径分隔符，不能使用！"}, "", "", none};
    // Dropping the table after the earlier bank opened gives the configuration error and no
    // window, while the button keeps the earlier caption.
    QTest::newRow("table missing") << LastUseCase{"DROP TABLE T_LastBank;\n",
        "北辰银行", "B02", {ConfigError}, "", "", "北辰银行"};
    // clang-format on
}

void MainFormTest::lastUse_opensLastBank()
{
    QFETCH(LastUseCase, c);
    Setup s({});
    QToolButton *button = s.button("LastUseButton");
    QCOMPARE(button->text(), QStringLiteral("最近使用"));
    const QString catalogue = s.fixture.path("DATA/BankSQL.MDB");
    // Opens the earlier bank once through the button, then empties T_LastBank, so only the
    // window's own memory of it remains.
    if (!c.earlierName.isEmpty()) {
        Fixture::runScript(catalogue,
                           QStringLiteral("INSERT INTO T_LastBank VALUES ('%1', '%2');\n")
                               .arg(c.earlierName, c.earlierCode));
        DialogAnswerer earlier;
        button->click();
        QCOMPARE(earlier.titles(), QStringList{c.earlierName + "----用户列表"});
        Fixture::runScript(catalogue, "DELETE FROM T_LastBank;\n");
    }
    if (!c.lastBank.isEmpty())
        Fixture::runScript(catalogue, c.lastBank);
    DialogAnswerer answerer;
    // In this test each dialog's note is the table of its account model ADOQuery1 instead of a
    // bank grid.
    answerer.noteWith([] {
        QWidget *window = QApplication::activeModalWidget();
        const auto *model = window ? window->findChild<AccountTableModel *>("ADOQuery1") : nullptr;
        return model ? model->table() : QString();
    });

    button->click();
    QCOMPARE(s.catcher.texts(), c.boxes);
    QCOMPARE(answerer.titles(), c.title.isEmpty() ? QStringList() : QStringList{c.title});
    QCOMPARE(button->text(), c.caption);
    if (!c.title.isEmpty()) {
        const ModalAnswerer::Seen seen = answerer.windows().first();
        QCOMPARE(seen.objectName, QStringLiteral("BankOptionForm"));
        QVERIFY(!seen.hasParent);
        QVERIFY(seen.dialog.isNull());
        QCOMPARE(seen.note, c.table);
    }
    // The no-record note is a plain box under the application title, without an icon.
    if (c.boxes.value(0) == NoRecord) {
        QCOMPARE(s.catcher.boxes().first().icon, QMessageBox::NoIcon);
        QCOMPARE(s.catcher.boxes().first().caption, QStringLiteral("标题"));
    }
}

void MainFormTest::timer_setsCaptionFromTitle()
{
    Setup s({});
    auto *timer = s.form->findChild<QTimer *>(QStringLiteral("Timer1"));
    QVERIFY(timer && timer->isActive());
    QCOMPARE(timer->interval(), 1000);
    // Before the first tick the title is the designed one; within 5 s the timer replaces it with
    // applicationTitle().
    QCOMPARE(s.form->windowTitle(), QStringLiteral("Velmora流水账管理系统"));
    QTRY_COMPARE_WITH_TIMEOUT(s.form->windowTitle(), applicationTitle(), 5000);

    // A title set by hand is overwritten again on a later tick.
    s.form->setWindowTitle(QStringLiteral("别的标题"));
    QTRY_COMPARE_WITH_TIMEOUT(s.form->windowTitle(), applicationTitle(), 5000);
}

void MainFormTest::bannerButtons_helpAndAboutOpenExitCloses()
{
    Setup s({});
    QVERIFY(QTest::qWaitForWindowExposed(s.form.get()));
    DialogAnswerer answerer;
    // SpeedButton1 and SetButton each open a dialog parented to the window, which stays visible
    // behind it.
    s.button("SpeedButton1")->click();
    QVERIFY(s.form->isVisible());
    s.button("SetButton")->click();
    QVERIFY(s.form->isVisible());
    QVERIFY(s.catcher.boxes().isEmpty());
    QCOMPARE(answerer.windows().size(), 2);
    QCOMPARE(answerer.windows().at(0).objectName, QStringLiteral("HelpWindow"));
    QCOMPARE(answerer.windows().at(1).objectName, QStringLiteral("AboutBox"));
    QVERIFY(answerer.windows().at(0).hasParent && answerer.windows().at(1).hasParent);

    // SpeedButton3 hides the window.
    s.button("SpeedButton3")->click();
    QVERIFY(!s.form->isVisible());
}

VELMORA_WINDOW_TEST_MAIN(MainFormTest)
#include "tst_mainform.moc"
