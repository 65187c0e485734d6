/*
 * Builds the window's white command strip: eleven tool buttons placed side by side without a
 * layout, each 55 pixels square with a 32 × 32 picture painted in code above its caption. The
 * constructor calls addButton() once per command. addButton() names, paints and places each
 * button, and m_count serves both as the next free slot and, at the end, as the count that sets
 * the strip's minimum width. button() finds a button again by its object name.
 */
#include "accounts/accounttoolbar.h"

#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace {
// A button's side, and also the step from one button to the next: button n starts at x = 55·n, so
// the fourth (n = 3) starts at 165.
constexpr int ButtonSize = 55;
// Side of each button's pixmap; all coordinates in draw() are in this 32 × 32 space.
constexpr int PictureSize = 32;

// A lined sheet of paper: a white, dark-framed rectangle with faint rules every 4 pixels, from 6
// below the top to 3 above the bottom, inset 3 at each side. For QRectF(5, 3, 18, 24) the bottom
// is 27, so the rules fall at y = 9, 13, 17 and 21.
void sheet(QPainter &p, const QRectF &r)
{
    p.setPen(QPen(QColor(70, 90, 120), 1.5));
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.setPen(QPen(QColor(150, 170, 200), 1));
    for (qreal y = r.top() + 6; y < r.bottom() - 3; y += 4)
        p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
}

// An arrow from x to the right edge at height y.
void arrowRight(QPainter &p, const QColor &colour, qreal x, qreal y)
{
    p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(x, y), QPointF(29, y));
    // An open chevron with its tip at x = 29, reaching 5 back and 5 up and down from the shaft's
    // end.
    QPainterPath head;
    head.moveTo(24, y - 5);
    head.lineTo(29, y);
    head.lineTo(24, y + 5);
    // Without NoBrush the path would be filled with whatever brush the caller left set, such as
    // the door's brown in Exit.
    p.setBrush(Qt::NoBrush);
    p.drawPath(head);
}
} // namespace

AccountToolbar::AccountToolbar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Panel1"));
    setFixedHeight(60);
    // Needed so that the palette's white Window colour is actually painted behind the buttons.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    // The order of these calls is the left-to-right order of the buttons, since each call takes
    // the next slot.
    addButton(QStringLiteral("NewButton"), QStringLiteral("新增"), Picture::New);
    // "ChangButton", not "ChangeButton": the name outside tests look the button up by.
    addButton(QStringLiteral("ChangButton"), QStringLiteral("修改"), Picture::Change);
    addButton(QStringLiteral("CopyButton"), QStringLiteral("复制"), Picture::Copy);
    addButton(QStringLiteral("SaveButton"), QStringLiteral("保存"), Picture::Save);
    addButton(QStringLiteral("DeleteButton"), QStringLiteral("删除"), Picture::Delete);
    addButton(QStringLiteral("PreviewButton"), QStringLiteral("打印"), Picture::Print);
    addButton(QStringLiteral("DetailButton"), QStringLiteral("明细"), Picture::Detail);
    addButton(QStringLiteral("ExitButton"), QStringLiteral("退出"), Picture::Exit);
    addButton(QStringLiteral("ExportButton"), QStringLiteral("导出"), Picture::Export);
    addButton(QStringLiteral("UndoButton"), QStringLiteral("撤销"), Picture::Undo);
    addButton(QStringLiteral("RedoButton"), QStringLiteral("重做"), Picture::Redo);
    // After the eleven calls m_count is 11, so the minimum width is 605.
    setMinimumWidth(ButtonSize * m_count); // the window never cuts a button off
}

QToolButton *AccountToolbar::button(const QString &objectName) const
{
    // Only the strip's own buttons are searched; an unknown name gives nullptr.
    return findChild<QToolButton *>(objectName, Qt::FindDirectChildrenOnly);
}

void AccountToolbar::addButton(const QString &name, const QString &caption, Picture picture)
{
    // The strip owns the button, and setGeometry below is the only thing that places it.
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(caption);
    button->setIcon(QIcon(draw(picture)));
    button->setIconSize(QSize(PictureSize, PictureSize));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    // A click never moves the keyboard focus away from the widget that holds it.
    button->setFocusPolicy(Qt::NoFocus);
    // The post-increment puts the first button at x = 0 and the second at 55.
    button->setGeometry(ButtonSize * m_count++, 0, ButtonSize, ButtonSize);
}

QPixmap AccountToolbar::draw(Picture picture)
{
    QPixmap pixmap(PictureSize, PictureSize);
    // Transparent, so that only the strokes show against the white strip.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor green(40, 150, 60);
    const QColor red(210, 40, 40);
    const QColor blue(40, 90, 170);
    switch (picture) {
    case Picture::New:
        // A sheet with a green plus centred at (24, 23), over its lower right corner.
        sheet(p, QRectF(5, 3, 18, 24));
        p.setPen(QPen(green, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(24, 17), QPointF(24, 29));
        p.drawLine(QPointF(18, 23), QPointF(30, 23));
        break;
    case Picture::Change:
        sheet(p, QRectF(5, 3, 18, 24));
        p.setPen(QPen(QColor(200, 140, 30), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(13, 25), QPointF(28, 10));
        p.setPen(QPen(Qt::black, 2));
        p.drawPoint(QPointF(11.5, 26.5));
        break;
    case Picture::Copy:
        // Two sheets; the second is drawn later, so it lies on top of the first.
        sheet(p, QRectF(4, 3, 16, 20));
        sheet(p, QRectF(12, 9, 16, 20));
        break;
    case Picture::Save:
        // A disk: a blue body with a white label at the top and a grey shutter at the bottom.
        p.setPen(QPen(blue.darker(), 1.5));
        p.setBrush(blue);
        p.drawRoundedRect(QRectF(4, 4, 24, 24), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 5, 14, 9));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(9, 19, 14, 8));
        break;
    case Picture::Delete:
        sheet(p, QRectF(5, 3, 18, 24));
        p.setPen(QPen(red, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(17, 17), QPointF(28, 28));
        p.drawLine(QPointF(28, 17), QPointF(17, 28));
        break;
    case Picture::Print:
        p.setPen(QPen(QColor(70, 70, 70), 1.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 3, 14, 10));
        p.setBrush(QColor(150, 150, 160));
        p.drawRoundedRect(QRectF(3, 12, 26, 11), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 19, 14, 10));
        p.setPen(QPen(green, 2));
        p.drawPoint(QPointF(25, 15.5));
        break;
    case Picture::Detail: {
        // A sheet with a magnifying glass: a ring of radius 6 around (20, 18) and a handle leading
        // down and to the right.
        sheet(p, QRectF(4, 3, 18, 24));
        p.setPen(QPen(blue, 3));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(20, 18), 6, 6);
        p.setPen(QPen(blue, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(24.5, 22.5), QPointF(29, 27));
        break;
    }
    case Picture::Exit: {
        p.setPen(QPen(QColor(110, 70, 40), 1.5));
        p.setBrush(QColor(170, 120, 70));
        p.drawRect(QRectF(5, 3, 14, 26));
        arrowRight(p, red, 15, 16);
        break;
    }
    case Picture::Export:
        sheet(p, QRectF(4, 3, 18, 24));
        arrowRight(p, green, 14, 21);
        break;
    case Picture::Undo:
    case Picture::Redo: {
        // A bent arrow, pointing back for undo and on for redo.
        if (picture == Picture::Redo)
            p.setTransform(QTransform(-1, 0, 0, 1, PictureSize, 0));
        p.setPen(QPen(blue, 3.5, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree: the arc starts at the top (90°) and sweeps 200°
        // clockwise, since the span is negative.
        p.drawArc(QRectF(7, 9, 20, 18), 90 * 16, -200 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(blue);
        // A filled head pointing left, its base centred on (13, 9) where the arc starts at the top
        // of its rectangle.
        p.drawPolygon(QPolygonF({QPointF(3, 9), QPointF(13, 3), QPointF(13, 15)}));
        break;
    }
    }
    return pixmap;
}
