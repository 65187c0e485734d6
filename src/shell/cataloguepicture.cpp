#include "shell/cataloguepicture.h"

#include "store/apperror.h"

#include <QPainter>

QSize CataloguePicture::cellSize()
{
    return {126, 36};
}

QPixmap CataloguePicture::load(const QByteArray &bmp)
{
    if (!m_image.loadFromData(bmp, "BMP"))
        // In English and word for word: the text users of the Windows program saw for a
        // damaged picture (the error box adds the '.').
        throw AppError(QStringLiteral("Bitmap image is not valid"));
    if (m_image.size() == cellSize())
        return QPixmap::fromImage(std::move(m_image)); // converted in place, not copied

    QPixmap cell(cellSize());
    cell.fill(Qt::transparent);
    QPainter painter(&cell);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QRect target({}, m_image.size().scaled(cellSize(), Qt::KeepAspectRatio));
    target.moveCenter(cell.rect().center());
    painter.drawImage(target, m_image);
    return cell;
}
