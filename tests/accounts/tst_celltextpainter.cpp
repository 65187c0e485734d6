/*
 * Checks CellTextPainter against the style, pixel for pixel. For each data row, the same cell is
 * drawn at three places in two ways: once through QStyle::drawControl and once through
 * CellTextPainter::paint. The two images must be equal, and both are saved to the temp directory
 * when they are not. A second test checks that handles accepts a plain text cell and refuses it
 * once any single feature, state or text change from a fixed list is applied. Both tests build
 * their cells with cellOf.
 */
#include "accounts/celltextpainter.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>

// Registers Qt::Alignment so it can be a QTest data column and a QFETCH target.
Q_DECLARE_METATYPE(Qt::Alignment)

namespace {
// The rows join this separator into their texts to get several lines in one cell.
const QChar Line = QChar::LineSeparator;

// A cell as the grid hands it to its delegate.
QStyleOptionViewItem cellOf(const QWidget *widget, const QString &text, const QRect &rect,
                            Qt::Alignment align, Qt::TextElideMode elide, QStyle::State extra)
{
    QStyleOptionViewItem cell;
    // initFrom copies the view's palette, font, direction and state, so both drawing paths see the
    // same widget look.
    cell.initFrom(widget);
    cell.widget = widget;
    cell.rect = rect;
    cell.text = text;
    cell.features = QStyleOptionViewItem::HasDisplay;
    cell.displayAlignment = align;
    cell.textElideMode = elide;
    cell.showDecorationSelected = true;
    // The style fills this brush too, so the comparison covers the background as well as the
    // glyphs.
    cell.backgroundBrush = QColor(239, 244, 251);
    cell.state |= QStyle::State_Enabled | QStyle::State_Active | extra;
    // Focus is cleared because handles refuses a focused cell, as the second test shows.
    cell.state &= ~QStyle::State_HasFocus;
    // A non-default text colour, which the painter must reproduce for its image to match the
    // style's.
    cell.palette.setColor(QPalette::Text, Qt::red);
    return cell;
}
} // namespace

class CellTextPainterTest : public QObject
{
    Q_OBJECT

private slots:
    void paint_sameAsTheStyle_data();
    void paint_sameAsTheStyle();
    void handles_leavesOtherCellsToTheStyle();
};

void CellTextPainterTest::paint_sameAsTheStyle_data()
{
    // Elide mode and state are kept as int columns and cast back when the cell is built.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<Qt::Alignment>("align");
    QTest::addColumn<int>("elide");
    QTest::addColumn<int>("state");

    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const QString longText = QStringLiteral("第一百二十三支行营业部 account 6288000000000012345");
    QTest::newRow("empty") << "" << QSize(60, 25) << left << int(Qt::ElideRight) << 0;
    QTest::newRow("short") << "abc" << QSize(120, 25) << left << int(Qt::ElideRight) << 0;
    QTest::newRow("chinese") << "客户九十九" << QSize(120, 25) << left << int(Qt::ElideRight) << 0;
    QTest::newRow("money") << "1,234.50" << QSize(90, 25) << right << int(Qt::ElideRight) << 0;
    QTest::newRow("elided") << longText << QSize(100, 25) << left << int(Qt::ElideRight) << 0;
    QTest::newRow("elided middle")
        << longText << QSize(100, 25) << left << int(Qt::ElideMiddle) << 0;
    // A 9 px wide cell is narrower than one letter, so elision leaves little or nothing.
    QTest::newRow("narrower than a letter")
        << longText << QSize(9, 25) << left << int(Qt::ElideRight) << 0;
    // At 25 px high only one of the two lines fits.
    QTest::newRow("two lines, one shows")
        << "上" + QString(Line) + "下" << QSize(80, 25) << left << int(Qt::ElideRight) << 0;
    QTest::newRow("three lines, tall cell") << "a" + QString(Line) + "b" + Line + "c"
                                            << QSize(80, 70) << left << int(Qt::ElideRight) << 0;
    // Both lines are longer than 90 px, so each one must be elided while right aligned.
    QTest::newRow("lines too wide")
        << longText + Line + longText << QSize(90, 25) << right << int(Qt::ElideRight) << 0;
    QTest::newRow("top aligned lines")
        << "a" + QString(Line) + "b" << QSize(80, 25) << (Qt::AlignLeft | Qt::AlignTop)
        << int(Qt::ElideRight) << 0;
    QTest::newRow("selected") << "客户" << QSize(80, 25) << left << int(Qt::ElideRight)
                              << int(QStyle::State_Selected);
    // Same state as "selected"; the test recognises this tag by name and clears State_Active, so
    // renaming the row turns it into a plain selected case.
    QTest::newRow("inactive window")
        << "abc" << QSize(80, 25) << left << int(Qt::ElideRight) << int(QStyle::State_Selected);
}

// The kept layout draws what the style draws, the first time and again elsewhere (scrolled
// partly out of sight, too) from what it kept.
void CellTextPainterTest::paint_sameAsTheStyle()
{
    QFETCH(QString, text);
    QFETCH(QSize, size);
    QFETCH(Qt::Alignment, align);
    QFETCH(int, elide);
    QFETCH(int, state);
    const bool inactive = QByteArray(QTest::currentDataTag()) == "inactive window";
    QTableView view;
    view.resize(400, 300);
    QStyle *style = view.style();
    // The second place is off the first one's grid, and the third starts at x = -17, so with
    // widths up to 120 its left part lies outside the image.
    const QList<QPoint> places{{10, 10}, {137, 101}, {-17, 190}};
    const auto cellAt = [&](const QPoint &at) {
        QStyleOptionViewItem cell = cellOf(&view, text, QRect(at, size), align,
                                           Qt::TextElideMode(elide), QStyle::State(state));
        // Without State_Active the style takes the selection colours from the inactive palette
        // group.
        cell.state &= ~QStyle::State(inactive ? QStyle::State_Active : 0);
        return cell;
    };

    QImage expected(400, 300, QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::white);
    // The copy starts out sharing the white pixels and detaches on the first paint, so both images
    // begin equal.
    QImage painted = expected;
    {
        // The painter is scoped so that drawing has ended before the image is compared.
        QPainter painter(&expected);
        for (const QPoint &at : places) {
            const QStyleOptionViewItem cell = cellAt(at);
            style->drawControl(QStyle::CE_ItemViewItem, &cell, &painter, &view);
        }
    }
    // One painter serves all three places, so the second and third paints come from whatever it
    // kept from the first.
    CellTextPainter texts;
    {
        QPainter painter(&painted);
        for (const QPoint &at : places) {
            const QStyleOptionViewItem cell = cellAt(at);
            // paint is only meaningful for cells that handles accepts, so each cell is checked
            // first.
            QVERIFY(CellTextPainter::handles(cell));
            texts.paint(&painter, cell, style);
        }
    }
    if (painted != expected) {
        // Both images are written out so a mismatch can be inspected.
        expected.save(QDir::temp().filePath("celltext-expected.png"));
        painted.save(QDir::temp().filePath("celltext-painted.png"));
    }
    QVERIFY(painted == expected);
}

void CellTextPainterTest::handles_leavesOtherCellsToTheStyle()
{
    QTableView view;
    QStyleOptionViewItem cell = cellOf(&view, "abc", QRect(0, 0, 50, 25), Qt::AlignLeft,
                                       Qt::ElideRight, QStyle::State_None);
    QVERIFY(CellTextPainter::handles(cell));
    // Each change is applied on its own to a fresh copy; any one of them must make handles refuse
    // the cell.
    for (const auto &change : QList<std::function<void(QStyleOptionViewItem &)>>{
             [](auto &c) { c.features |= QStyleOptionViewItem::HasCheckIndicator; },
             [](auto &c) { c.features |= QStyleOptionViewItem::HasDecoration; },
             [](auto &c) { c.state |= QStyle::State_HasFocus; },
             [](auto &c) { c.state |= QStyle::State_Editing; },
             [](auto &c) { c.text = "short" + QString(QChar(0x9c)) + "longer variant"; }}) {
        QStyleOptionViewItem other = cell;
        change(other);
        QVERIFY(!CellTextPainter::handles(other));
    }
}

QTEST_MAIN(CellTextPainterTest)
#include "tst_celltextpainter.moc"
