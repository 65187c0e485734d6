/*
 * Paints a light grey cell of the catalogue's cell size, with a one-pixel grey frame and the
 * caption centred in black.
 */
#include "shell/placeholderpicture.h"

#include "shell/cataloguepicture.h"

#include <QPainter>
#include <QPalette>

QPixmap PlaceholderPicture::make(const QString &caption)
{
    QPixmap cell(CataloguePicture::cellSize());
    cell.fill(QColor(0xf0, 0xf0, 0xf0));
    QPainter painter(&cell);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawRect(cell.rect().adjusted(0, 0, -1, -1));
    painter.setPen(Qt::black);
    const QRect text = cell.rect().adjusted(4, 2, -4, -2);
    // Eliding at twice the text width keeps the caption to about two wrapped lines.
    painter.drawText(text, Qt::AlignCenter | Qt::TextWordWrap,
                     painter.fontMetrics().elidedText(caption, Qt::ElideRight, text.width() * 2));
    return cell;
}
