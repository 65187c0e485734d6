/*
 * Tests the panel of field editors that an account list window builds beside its grid, using
 * throwaway tables created by the Accounts script. Each test gets a fresh fixture with the tables
 * written and connected in init, opens a window by table code, and inspects the panel through
 * widgets found by object name (FEdit<n>, FLabel<n>, Label1, Shape1, Shape2). The checks cover the
 * layout and editor kind chosen per field, edit mode switched on by ChangButton or N1 and off by
 * SaveButton, and money formatting under a German locale. They also cover when typed values reach
 * the model and when they reach the stored table, as focus leaves an editor, the grid's row
 * changes or the window closes. MessageCatcher records every message box so a test can assert that
 * none appeared.
 */
#include "accounts/accountgrid.h"
#include "accounts/accountlistwindow.h"
#include "accounts/fieldeditorpanel.h"
#include "accounts/nullabledatetimeedit.h"
#include "accounts/shapewidget.h"
#include "accountwindow.h"
#include "fixture.h"
#include "messagecatcher.h"
#include "store/accounttablemodel.h"
#include "store/connection.h"
#include "store/statements.h"
#include "testdb.h"
#include "testmain.h"
#include "testwidgets.h"
#include "widgets/velmoraapplication.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

namespace {
// P01 has the fields of the usual account table; P02 and P03 try the editor rules; P04 holds
// values of every kind, its third row nothing but NULLs; P05 has names too long for a caption.
const char Accounts[] =
    "CREATE TABLE \"帐户_P01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "户名 TEXT, 开户日期 DATETIME, 已销户 BOOLEAN, 备注 TEXT);\n"
    "INSERT INTO \"帐户_P01\" (indexID, 户名) VALUES (11, 'a'), (12, 'b');\n"
    "CREATE TABLE \"帐户_P02\" (indexID INTEGER PRIMARY KEY AUTOINCREMENT, 备注 BOOLEAN, "
    "余额 CURRENCY, 开户 DATE, \"备注 \" TEXT);\n"
    "CREATE TABLE \"帐户_P03\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "备注 DATETIME, 户名 TEXT);\n"
    "CREATE TABLE \"帐户_P04\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "户名 TEXT, 余额 CURRENCY, 开户日期 DATETIME, 已销户 BOOLEAN, 备注 TEXT);\n"
    "INSERT INTO \"帐户_P04\" (indexID, 户名, 余额, 开户日期, 已销户, 备注) VALUES "
    "(11, '甲', 1234567.5, '2016-08-17T08:58:09', 1, 'memo a'), "
    "(12, '乙', 0, NULL, 0, 'memo b'), (13, NULL, NULL, NULL, NULL, NULL), "
    "(14, '丁', 4, NULL, 0, NULL);\n"
    "CREATE TABLE \"帐户_P05\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "统一社会信用代码 TEXT, 户名 TEXT, \"Account holder's <b>registered</b> name\" TEXT);\n"
    "CREATE TABLE \"帐户_P06\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "备注 TEXT, 户名 TEXT);\n";

// Reads one column of the P04 row with the given indexID straight from the database, so a test can
// tell a posted value from one that only sits in the model. The field and number are pasted into
// the SQL as text, so they must be plain column names and numbers.
QVariant storedP04(const QString &field, int indexId)
{
    return TestDb::stored(
        QStringLiteral("SELECT \"%1\" FROM \"帐户_P04\" WHERE indexID=%2").arg(field).arg(indexId));
}

// The first matching type wins; a widget of none of these types shows as "?" and makes the row
// comparison in build_oneRowPerShownField fail.
QString kindOf(const QWidget *editor)
{
    if (qobject_cast<const NullableDateTimeEdit *>(editor))
        return QStringLiteral("datetime");
    if (qobject_cast<const QCheckBox *>(editor))
        return QStringLiteral("check");
    if (qobject_cast<const QPlainTextEdit *>(editor))
        return QStringLiteral("memo");
    if (qobject_cast<const QLineEdit *>(editor))
        return QStringLiteral("line");
    return QStringLiteral("?");
}

// Only direct children named FEdit plus digits are taken, so labels, the title and the shapes are
// left out. Sorting by y gives screen order rather than creation order; std::sort is not stable,
// so two editors on the same y come out in no fixed order.
QList<QWidget *> editorsByTop(const QGroupBox *panel)
{
    QList<QWidget *> editors = panel->findChildren<QWidget *>(
        QRegularExpression(QStringLiteral("^FEdit\\d+$")), Qt::FindDirectChildrenOnly);
    std::sort(editors.begin(), editors.end(),
              [](const QWidget *a, const QWidget *b) { return a->y() < b->y(); });
    return editors;
}

// "FEdit2 line 95,23 170x20 户名:" per generated row, top to bottom.
QStringList rowsOf(const QGroupBox *panel)
{
    // A caption is matched to its editor by having the same top y; Label1, the panel title, is
    // skipped. If several labels share that y the last one found wins, and an editor with none
    // gets "<no label>".
    QStringList rows;
    for (const QWidget *editor : editorsByTop(panel)) {
        const QRect g = editor->geometry();
        QString label = QStringLiteral("<no label>");
        for (const QLabel *candidate : panel->findChildren<QLabel *>()) {
            if (candidate->objectName() != QLatin1String("Label1") && candidate->y() == g.y())
                label = candidate->text();
        }
        rows << QStringLiteral("%1 %2 %3,%4 %5x%6 %7")
                    .arg(editor->objectName(), kindOf(editor))
                    .arg(g.x())
                    .arg(g.y())
                    .arg(g.width())
                    .arg(g.height())
                    .arg(label);
    }
    return rows;
}

// findChild searches all descendants and returns null if no widget has that name or it is not a T.
// The number is the field's column index; in P04, for example, 2 is 户名, 3 余额, 4 开户日期, 5 已销户 and 6
// 备注.
template <typename T> T *editor(const QWidget *form, int field)
{
    return form->findChild<T *>(QStringLiteral("FEdit%1").arg(field));
}
} // namespace

class FieldEditorPanelTest : public QObject
{
    Q_OBJECT

private:
    // Owns the test database for one test; made in init and destroyed in cleanup.
    std::unique_ptr<Fixture> m_fixture;

    std::unique_ptr<AccountListWindow> openWindow(const QString &code)
    {
        return AccountWindow::open(code);
    }

    // Types into a line edit as the user would, replacing its text.
    static void typeInto(QLineEdit *line, const QString &text)
    {
        // Focus comes first so the key clicks reach this editor, and selectAll makes them replace
        // the text instead of appending. Several tests depend on this focus, since leaving the
        // editor later is what hands the value to the model.
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, text);
    }

private slots:
    void init();
    void cleanup();

    void build_oneRowPerShownField_data();
    void build_oneRowPerShownField();
    void build_rowsInFieldOrderAfterColumnsMoved();
    void build_longCaptionsCutAtTheEndWithTooltip();
    void money_currencyFormatOutsideEditModeRightAligned();
    void editMode_coloursEnabledAndFrame();
    void editMode_withoutAccountsOnlyTheFrame();
    void editors_followTheGridsRow();
    void saveInputData_onLeavingEditorFillsRowWithoutPosting();
    void edit_savedThenRowMovedReachesTable();
    void edit_pendingWhenWindowClosesReachesTable();
    void nullValues_stayNullUnlessChanged();
};

void FieldEditorPanelTest::init()
{
    m_fixture = std::make_unique<Fixture>();
    m_fixture->writeAccounts(Accounts);
    // The Config folder must exist before a test writes a cell file into it or a window saves its
    // layout there.
    QDir(m_fixture->dir()).mkpath("Config");
    m_fixture->connect();
    // Every test starts in the C locale; the tests that need German formatting set it themselves.
    QLocale::setDefault(QLocale::c());
}

void FieldEditorPanelTest::cleanup()
{
    // Undoes a German locale set by a test so it cannot leak into the next one.
    QLocale::setDefault(QLocale::c());
    m_fixture.reset();
}

void FieldEditorPanelTest::build_oneRowPerShownField_data()
{
    QTest::addColumn<QString>("code");
    // Contents for Config/<code>Cell.ini; an empty array means no file is written.
    QTest::addColumn<QByteArray>("cellFile");
    QTest::addColumn<QStringList>("rows");
    // ID and indexID get no editor, so the rows start at FEdit2. Rows are 23 px apart (23, 46, 69,
    // 92) for 20 px editors, and the memo is 60 px tall.
    QTest::newRow("text, date-time, yes/no and 备注 after two keys")
        << "P01" << QByteArray()
        << QStringList{"FEdit2 line 95,23 170x20 户名:", "FEdit3 datetime 95,46 170x20 开户日期:",
                       "FEdit4 check 95,69 170x20 已销户:", "FEdit5 memo 95,92 170x60 备注:"};
    // Listing 开户日期 in this section hides it: there is no FEdit3, and FEdit4 takes the freed place
    // at y = 46.
    QTest::newRow("hidden by the cell file: the next field moves up")
        << "P01" << QByteArray("[用户单元格]\r\n开户日期=\r\n")
        << QStringList{"FEdit2 line 95,23 170x20 户名:", "FEdit4 check 95,46 170x20 已销户:",
                       "FEdit5 memo 95,69 170x60 备注:"};
    // P02 has no ID column, so 备注 is column 1 and becomes FEdit1. Being BOOLEAN it gets a check
    // box, so the type wins over the name. CURRENCY and DATE get line edits, and "备注 " with a
    // trailing space is not taken for 备注, so it stays single-line.
    QTest::newRow("type before name; money, dates and a near 备注 single-line")
        << "P02" << QByteArray()
        << QStringList{"FEdit1 check 95,23 170x20 备注:", "FEdit2 line 95,46 170x20 余额:",
                       "FEdit3 line 95,69 170x20 开户:", "FEdit4 line 95,92 170x20 备注 :"};
    QTest::newRow("date-time 备注")
        << "P03" << QByteArray()
        << QStringList{"FEdit2 datetime 95,23 170x20 备注:", "FEdit3 line 95,46 170x20 户名:"};
    // The memo uses three row steps (3 × 23 = 69), so 户名 lands at 23 + 69 = 92.
    QTest::newRow("a field after the memo starts below it")
        << "P06" << QByteArray()
        << QStringList{"FEdit2 memo 95,23 170x60 备注:", "FEdit3 line 95,92 170x20 户名:"};
}

void FieldEditorPanelTest::build_oneRowPerShownField()
{
    QFETCH(QString, code);
    QFETCH(QByteArray, cellFile);
    QFETCH(QStringList, rows);
    if (!cellFile.isEmpty())
        m_fixture->writeFile("Config/" + code + "Cell.ini", cellFile);
    MessageCatcher catcher;
    auto form = openWindow(code);
    // Opening must not raise any message box.
    QVERIFY(catcher.boxes().isEmpty());
    QGroupBox *panel = form->editorPanel();
    QCOMPARE(rowsOf(panel), rows);

    // Outside edit mode every editor is disabled but still shown. Check boxes carry no text of
    // their own because the caption is a separate label, and each date-time editor has a
    // CalendarAction child.
    for (QWidget *editor : editorsByTop(panel)) {
        QVERIFY(!editor->isEnabled());
        QVERIFY(editor->isVisible());
        if (auto *box = qobject_cast<QCheckBox *>(editor))
            QVERIFY(box->text().isEmpty());
        if (auto *dateTime = qobject_cast<NullableDateTimeEdit *>(editor))
            QVERIFY(dateTime->findChild<QAction *>("CalendarAction"));
    }
    for (const QLabel *label : panel->findChildren<QLabel *>()) {
        if (label->objectName() == QLatin1String("Label1"))
            continue;
        // Each caption ends at x = 95, where the editors start, and is at least 80 px wide.
        QCOMPARE(label->x() + label->width(), 95);
        QVERIFY(label->width() >= 80);
        QVERIFY(label->alignment() & Qt::AlignRight);
        QCOMPARE(label->font().pointSize(), 9);
    }
    auto *title = panel->findChild<QLabel *>("Label1");
    QCOMPARE(title->text(), QStringLiteral("参数设置"));
    // The title label sits at (13, 1) regardless of the table.
    QCOMPARE(title->pos(), QPoint(13, 1));
}

void FieldEditorPanelTest::build_rowsInFieldOrderAfterColumnsMoved()
{
    MessageCatcher catcher;
    {
        auto form = openWindow("P01");
        QHeaderView *header = form->grid()->horizontalHeader();
        // Logical column 5 is 备注; after this move, logical column 2 (户名) goes to the last visual
        // place.
        header->moveSection(header->visualIndex(5), 0); // 备注 first, 户名 last
        header->moveSection(header->visualIndex(2), header->count() - 1);
        form->close();
    }
    auto form = openWindow("P01");
    const QHeaderView *header = form->grid()->horizontalHeader();
    QCOMPARE(header->visualIndex(5), 0); // the order came back from the layout file
    QCOMPARE(header->visualIndex(2), header->count() - 1);
    QStringList names;
    for (const QWidget *editor : editorsByTop(form->editorPanel()))
        names << editor->objectName();
    // The grid's column order is restored, yet the editors keep the table's field order: FEdit2
    // (户名) is still on top at y = 23.
    QCOMPARE(names, QStringList({"FEdit2", "FEdit3", "FEdit4", "FEdit5"}));
    QCOMPARE(editor<QWidget>(form.get(), 2)->y(), 23);
}

void FieldEditorPanelTest::editMode_coloursEnabledAndFrame()
{
    MessageCatcher catcher;
    auto form = openWindow("P01");
    QGroupBox *panel = form->editorPanel();
    const QList<QWidget *> editors = editorsByTop(panel);
    QCOMPARE(editors.size(), 4);
    auto *frame = panel->findChild<ShapeWidget *>("Shape1");
    auto *line = panel->findChild<ShapeWidget *>("Shape2");
    // Outside edit mode editors use the application's Base colour; in edit mode they take the
    // light blue tint.
    const QColor window = QGuiApplication::palette().color(QPalette::Base);
    const QColor tint(239, 244, 251);
    // Enabled state, editor background and the visibility of both shapes all follow edit mode
    // together.
    const auto check = [&](bool editing) {
        for (const QWidget *editor : editors) {
            QCOMPARE(editor->isEnabled(), editing);
            QCOMPARE(editor->palette().color(QPalette::Base), editing ? tint : window);
        }
        QCOMPARE(frame->isVisible(), editing);
        QCOMPARE(line->isVisible(), editing);
    };
    check(false);

    TestWidgets::button(form.get(), "ChangButton")->click();
    check(true);
    // The frame is inset 2 px left and right and 4 px top and bottom; the short line sits at (6,
    // 4), 60 × 2 px.
    QCOMPARE(frame->geometry(), QRect(2, 4, panel->width() - 4, panel->height() - 8));
    QCOMPARE(line->geometry(), QRect(6, 4, 60, 2));
    const QImage image = panel->grab().toImage();
    // Red at x = 2 and 3 but not at 4 shows a frame 2 px wide.
    QCOMPARE(image.pixelColor(2, 200), QColor(Qt::red)); // the 2-pixel red frame
    QCOMPARE(image.pixelColor(3, 200), QColor(Qt::red));
    QVERIFY(image.pixelColor(4, 200) != QColor(Qt::red));
    QCOMPARE(image.pixelColor(100, 4), QColor(Qt::red));
    // x = 8 falls inside the short line (x 6 to 65), which covers the frame's top edge there with
    // the window colour.
    QCOMPARE(image.pixelColor(8, 4), window); // the short line breaks the top edge

    // The frame keeps its size until 修改 places it again.
    const QRect before = frame->geometry();
    form->resize(form->width(), form->height() + 40);
    // QTRY waits for the layout to resize the panel; the frame keeps its old size in the meantime.
    QTRY_COMPARE(panel->height(), before.height() + 8 + 40);
    QCOMPARE(frame->geometry(), before);
    form->findChild<QAction *>("N1")->trigger(); // the menu item acts as 修改
    check(true);
    QCOMPARE(frame->geometry(), before.adjusted(0, 0, 0, 40));

    // The second click comes outside edit mode; it must leave everything off and raise no box.
    TestWidgets::button(form.get(), "SaveButton")->click();
    check(false);
    TestWidgets::button(form.get(), "SaveButton")->click();
    check(false);
    QVERIFY(catcher.boxes().isEmpty());
}

void FieldEditorPanelTest::editMode_withoutAccountsOnlyTheFrame()
{
    // P09 is not in the Accounts script, so the window warns once and builds no editors, but the
    // frame still follows edit mode.
    MessageCatcher catcher; // answers the database warning
    auto form = openWindow("P09");
    QCOMPARE(catcher.boxes().size(), 1);
    QGroupBox *panel = form->editorPanel();
    QVERIFY(editorsByTop(panel).isEmpty());
    TestWidgets::button(form.get(), "ChangButton")->click();
    QVERIFY(panel->findChild<QWidget *>("Shape1")->isVisible());
    TestWidgets::button(form.get(), "SaveButton")->click();
    QVERIFY(!panel->findChild<QWidget *>("Shape1")->isVisible());
    form->close();
    QVERIFY(!form->isVisible());
}

void FieldEditorPanelTest::editors_followTheGridsRow()
{
    // In German, 1234567.5 shows as "1.234.567,50": dots group thousands, a comma marks decimals,
    // and two decimals are always shown.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    MessageCatcher catcher;
    auto form = openWindow("P04");
    auto *name = editor<QLineEdit>(form.get(), 2);
    auto *money = editor<QLineEdit>(form.get(), 3);
    auto *opened = editor<NullableDateTimeEdit>(form.get(), 4);
    auto *closed = editor<QCheckBox>(form.get(), 5);
    auto *memo = editor<QPlainTextEdit>(form.get(), 6);
    const auto shown = [&] {
        return QStringList{name->text(), money->text(),
                           opened->isBlank() ? "" : opened->dateTime().toString(Qt::ISODate),
                           closed->isChecked() ? "yes" : "no", memo->toPlainText()};
    };

    form->setCurrentRow(0);
    QCOMPARE(shown(), QStringList({"甲", "1.234.567,50", "2016-08-17T08:58:09", "yes", "memo a"}));
    QCOMPARE(opened->dateTime(), QDateTime(QDate(2016, 8, 17), QTime(8, 58, 9)));
    form->setCurrentRow(1);
    QCOMPARE(shown(), QStringList({"乙", "0,00", "", "no", "memo b"}));
    QVERIFY(opened->isBlank());
    form->setCurrentRow(2);
    // Row 2 is all NULL: every text is empty, the date is blank and the box is unchecked.
    QCOMPARE(shown(), QStringList({"", "", "", "no", ""}));

    // A change made in the grid shows in the panel at once.
    AccountTableModel *model = form->accountModel();
    // Column 2 is 户名; the panel follows a model change on the current row without any change of
    // row.
    QVERIFY(model->setData(model->index(2, 2), "from the grid"));
    QCOMPARE(name->text(), QStringLiteral("from the grid"));
}

void FieldEditorPanelTest::build_longCaptionsCutAtTheEndWithTooltip()
{
    MessageCatcher catcher;
    auto form = openWindow("P05");
    QGroupBox *panel = form->editorPanel();
    // Names are the table's: markup in one shows as written, in the caption and its tip.
    const QStringList fields = {"统一社会信用代码", "户名",
                                "Account holder's <b>registered</b> name"};
    for (int i = 0; i < fields.size(); ++i) {
        // Caption numbers follow field numbers: the three fields are columns 2 to 4, so FLabel2 to
        // FLabel4.
        auto *label = panel->findChild<QLabel *>(QStringLiteral("FLabel%1").arg(i + 2));
        QVERIFY(label);
        const QFontMetrics metrics(label->font());
        QCOMPARE(label->x() + label->width(), 95);
        QVERIFY2(label->x() >= 4, qPrintable(fields[i])); // clear of the box and its frame
        QVERIFY(metrics.horizontalAdvance(label->text()) <= label->width());
        if (fields[i] == QStringLiteral("户名")) {
            QCOMPARE(label->text(), QStringLiteral("户名:"));
            QVERIFY(label->toolTip().isEmpty());
            continue;
        }
        // Plain text format means markup in a name shows literally. Reading the tooltip as HTML
        // gives back the exact name, so markup in the tooltip must be escaped.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QTextDocument tip;
        tip.setHtml(label->toolTip());
        QCOMPARE(tip.toPlainText(), fields[i]);
        QVERIFY2(label->text().endsWith(QStringLiteral("…:")), qPrintable(label->text()));
        // chopped(2) removes the "…:" ending; what remains must be the start of the field name.
        QVERIFY(fields[i].startsWith(label->text().chopped(2)));
        QVERIFY(label->text().size() > 3); // the start of the name is kept
    }
}

void FieldEditorPanelTest::money_currencyFormatOutsideEditModeRightAligned()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    MessageCatcher catcher;
    auto form = openWindow("P04");
    AccountTableModel *model = form->accountModel();
    auto *name = editor<QLineEdit>(form.get(), 2);
    auto *money = editor<QLineEdit>(form.get(), 3);
    // Money is right-aligned, ordinary text left-aligned.
    QVERIFY(money->alignment() & Qt::AlignRight);
    QVERIFY(name->alignment() & Qt::AlignLeft);

    form->setCurrentRow(0);
    QCOMPARE(money->text(), QStringLiteral("1.234.567,50"));
    TestWidgets::button(form.get(), "ChangButton")->click();
    // In edit mode the amount is shown raw, as typed, with the locale's comma but without grouping
    // or trailing zeros.
    QCOMPARE(money->text(), QStringLiteral("1234567,5")); // as it is typed
    form->setCurrentRow(1);
    QCOMPARE(money->text(), QStringLiteral("0"));
    typeInto(money, "12,5");
    TestWidgets::button(form.get(), "SaveButton")->click();
    QCOMPARE(model->value(1, 3).toDouble(), 12.5);
    // After saving, leaving edit mode shows the formatted value again: 12.5 becomes "12,50".
    QCOMPARE(money->text(), QStringLiteral("12,50"));
    QVERIFY(catcher.boxes().isEmpty());

    // A text that is no amount stays as typed, to be corrected.
    TestWidgets::button(form.get(), "ChangButton")->click();
    QCOMPARE(money->text(), QStringLiteral("12,5"));
    typeInto(money, "twelve");
    TestWidgets::button(form.get(), "SaveButton")->click();
    // An unparsable amount raises exactly one box; the text stays for correction while the model
    // keeps its previous 12.5.
    QCOMPARE(catcher.boxes().size(), 1);
    QCOMPARE(money->text(), QStringLiteral("twelve"));
    QCOMPARE(model->value(1, 3).toDouble(), 12.5);
}

void FieldEditorPanelTest::saveInputData_onLeavingEditorFillsRowWithoutPosting()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    MessageCatcher catcher;
    auto form = openWindow("P04");
    AccountTableModel *model = form->accountModel();
    form->setCurrentRow(1);
    TestWidgets::button(form.get(), "ChangButton")->click();

    auto *money = editor<QLineEdit>(form.get(), 3);
    typeInto(money, "12,5"); // the German decimal comma

    QVERIFY(!model->hasPending()); // nothing taken while the editor has the focus
    auto *closed = editor<QCheckBox>(form.get(), 5);
    closed->setFocus();
    // Moving focus away hands the typed value to the model as a pending change for row 1; QTRY
    // waits because this happens through focus events.
    QTRY_VERIFY(model->hasPending());
    QCOMPARE(model->pendingRow(), 1);
    QCOMPARE(model->value(1, 3).toDouble(), 12.5);
    QTest::keyClick(closed, Qt::Key_Space);
    editor<QPlainTextEdit>(form.get(), 6)->setFocus();
    QTRY_COMPARE(model->value(1, 5).toInt(), 1);
    // Row 1 is indexID 12; the database still has the old values because nothing has been posted.
    QCOMPARE(storedP04("余额", 12).toDouble(), 0.0); // not posted
    QCOMPARE(storedP04("已销户", 12).toInt(), 0);

    // Leaving for the grid's next row posts what was taken.
    const QRect cell = form->grid()->visualRect(model->index(3, 2));
    QTest::mouseClick(form->grid()->viewport(), Qt::LeftButton, {}, cell.center());
    // Clicking a cell of row 3 moves the grid, which posts the pending row before showing the next
    // one.
    QCOMPARE(form->currentRow(), 3);
    QVERIFY(!model->hasPending());
    QCOMPARE(storedP04("余额", 12).toDouble(), 12.5);
    QCOMPARE(storedP04("已销户", 12).toInt(), 1);
    // Still in edit mode, so row 3's amount is shown raw as "4".
    QCOMPARE(money->text(), QStringLiteral("4"));
    QVERIFY(catcher.boxes().isEmpty());
}

void FieldEditorPanelTest::edit_savedThenRowMovedReachesTable()
{
    MessageCatcher catcher;
    auto form = openWindow("P04");
    AccountTableModel *model = form->accountModel();
    form->setCurrentRow(0);
    TestWidgets::button(form.get(), "ChangButton")->click();
    auto *name = editor<QLineEdit>(form.get(), 2);
    typeInto(name, "Zed");
    QVERIFY(name->hasFocus());

    TestWidgets::button(form.get(), "SaveButton")->click();
    QVERIFY(!name->isEnabled());
    // Save writes directly to the table even while the editor keeps the focus, leaving nothing
    // pending.
    QVERIFY(!model->hasPending()); // 保存 stores at once
    QCOMPARE(storedP04("户名", 11).toString(), QStringLiteral("Zed"));

    form->setCurrentRow(1);
    QVERIFY(!model->hasPending());
    QCOMPARE(name->text(), QStringLiteral("乙"));

    // Typed and not yet left: moving the grid still takes it along with the row being left.
    TestWidgets::button(form.get(), "ChangButton")->click();
    typeInto(name, "Yan");
    // The text was never left, yet changing the row still takes it and posts it for row 1, indexID
    // 12.
    form->setCurrentRow(2);
    QCOMPARE(storedP04("户名", 12).toString(), QStringLiteral("Yan"));
    QVERIFY(catcher.boxes().isEmpty());
}

void FieldEditorPanelTest::edit_pendingWhenWindowClosesReachesTable()
{
    MessageCatcher catcher;
    auto form = openWindow("P04");
    form->setCurrentRow(3);
    // N1 enters edit mode like the button does.
    form->findChild<QAction *>("N1")->trigger();
    auto *memo = editor<QPlainTextEdit>(form.get(), 6);
    memo->setFocus();
    QTest::keyClicks(memo, "closing");
    // Typing alone hands nothing to the model while the memo keeps focus.
    QVERIFY(!form->accountModel()->hasPending());

    form->close();
    QVERIFY(!form->isVisible());
    // Closing the window posts the typed text for row 3, indexID 14.
    QCOMPARE(storedP04("备注", 14).toString(), QStringLiteral("closing"));
    QVERIFY(catcher.boxes().isEmpty());
}

void FieldEditorPanelTest::nullValues_stayNullUnlessChanged()
{
    MessageCatcher catcher;
    auto form = openWindow("P04");
    AccountTableModel *model = form->accountModel();
    form->setCurrentRow(2); // every field NULL
    TestWidgets::button(form.get(), "ChangButton")->click();
    // Entering and leaving every editor without typing must not turn a NULL into an empty value,
    // zero or false.
    for (QWidget *editor : editorsByTop(form->editorPanel())) {
        editor->setFocus();
        QTRY_VERIFY(editor->hasFocus());
    }
    form->grid()->setFocus();
    QTRY_VERIFY(form->grid()->hasFocus());
    TestWidgets::button(form.get(), "SaveButton")->click();
    QVERIFY(!model->hasPending());

    // Stepping a blank date-time starts from today rather than from its far-off minimum.
    TestWidgets::button(form.get(), "ChangButton")->click();
    auto *opened = editor<NullableDateTimeEdit>(form.get(), 4);
    opened->setFocus();
    QTest::keyClick(opened, Qt::Key_Up);
    // A blank date-time stepped up begins at today's midnight.
    QCOMPARE(opened->dateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
    form->setCurrentRow(3);
    // Leaving row 2 posts the date for indexID 13; the loop below confirms the untouched fields
    // are still NULL.
    QCOMPARE(storedP04("开户日期", 13).toString(),
             QDateTime(QDate::currentDate(), QTime(0, 0)).toString(Qt::ISODate));
    for (const char *field : {"户名", "余额", "已销户", "备注"})
        QVERIFY2(storedP04(field, 13).isNull(), field);

    // Clearing the whole date gives NULL back.
    form->setCurrentRow(0);
    opened->setFocus();
    // Edit mode is still on here. The whole text is selected so Delete clears every part of the
    // date, leaving it blank.
    opened->selectAll();
    QTest::keyClick(opened, Qt::Key_Delete);
    QVERIFY(opened->isBlank());
    form->setCurrentRow(1);
    // The blank date is posted as NULL for indexID 11 when row 0 is left.
    QVERIFY(storedP04("开户日期", 11).isNull());
    QVERIFY(catcher.boxes().isEmpty());
}

VELMORA_WINDOW_TEST_MAIN(FieldEditorPanelTest)
#include "tst_fieldeditorpanel.moc"
