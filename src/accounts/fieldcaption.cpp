/*
 * Sets a caption label to "name:", eliding the name when it would not fit and right-aligning the
 * label against the given edge.
 */
#include "accounts/fieldcaption.h"

#include "widgets/plaintooltip.h"

#include <QFontMetrics>
#include <QLabel>

void FieldCaption::place(QLabel *label, const QString &name, int right, int minWidth, int room)
{
    const QString colon = QStringLiteral(":");
    const QFontMetrics metrics(label->font());
    QString text = name + colon;
    QString tip;
    if (metrics.horizontalAdvance(text) > room) {
        // The name gets the room minus the colon's width, so the colon always shows: with a room
        // of 60 and a colon 4 wide, the name is cut to 56.
        text = metrics.elidedText(name, Qt::ElideRight, room - metrics.horizontalAdvance(colon)) +
               colon;
        tip = name;
    }
    // A field name is the table's: shown as written, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setToolTip(tip.isEmpty() ? QString() : PlainToolTip::of(tip));
    // A short caption still gets minWidth; a long one never exceeds room.
    const int width = qBound(minWidth, metrics.horizontalAdvance(text), room);
    label->setGeometry(right - width, label->y(), width, label->height());
}
