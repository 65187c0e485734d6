/*
 * Wraps a maker function as an icon engine whose picture is made by made() on the first call that
 * needs pixels, paint or pixmap. Until then actualSize and availableSizes answer from the
 * catalogue cell size, so the view can lay entries out without making any picture, and isNull
 * answers false. Clones share one Picture record, so whichever copy paints first makes the picture
 * and every other copy reuses it.
 */
#include "shell/deferredpicture.h"

#include "shell/cataloguepicture.h"

DeferredPicture::DeferredPicture(Maker make)
    : m_picture(std::make_shared<Picture>(Picture{std::move(make), true, QIcon()}))
{
}

const QIcon &DeferredPicture::made()
{
    Picture &picture = *m_picture;
    if (picture.pending) {
        // Cleared before the maker runs, so a maker that answers a null pixmap is not called again
        // on every paint.
        picture.pending = false;
        const QPixmap pixmap = picture.make();
        if (!pixmap.isNull())
            picture.made = QIcon(pixmap);
        // Releases whatever the maker captured once it has answered.
        picture.make = nullptr;
    }
    return picture.made;
}

void DeferredPicture::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode,
                            QIcon::State state)
{
    made().paint(painter, rect, Qt::AlignCenter, mode, state);
}

// Every picture fills the cell, so its size is known before it is made.
QSize DeferredPicture::actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    if (!m_picture->pending)
        return m_picture->made.actualSize(size, mode, state);
    QSize cell = CataloguePicture::cellSize();
    // Only shrinks: a request smaller than the cell in either direction gets the cell scaled to
    // fit with its proportions kept, and a larger request gets the cell unchanged.
    if (cell.width() > size.width() || cell.height() > size.height())
        cell.scale(size, Qt::KeepAspectRatio);
    return cell;
}

QPixmap DeferredPicture::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return made().pixmap(size, mode, state);
}

QList<QSize> DeferredPicture::availableSizes(QIcon::Mode mode, QIcon::State state)
{
    if (!m_picture->pending)
        return m_picture->made.availableSizes(mode, state);
    return {CataloguePicture::cellSize()};
}

bool DeferredPicture::isNull()
{
    // A picture still pending counts as not null, so the view keeps its room and paints it, which
    // is what triggers the making.
    return !m_picture->pending && m_picture->made.isNull();
}

QIconEngine *DeferredPicture::clone() const
{
    return new DeferredPicture(*this);
}
