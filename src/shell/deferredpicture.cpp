#include "shell/deferredpicture.h"

#include "shell/cataloguepicture.h"
#include "store/apperror.h"

DeferredPicture::DeferredPicture(const QByteArray &bmp) : m_bytes(bmp) {}

const QIcon &DeferredPicture::made()
{
    if (m_pending) {
        m_pending = false;
        try {
            m_made = QIcon(CataloguePicture().load(m_bytes));
        } catch (const AppError &) {
            // Its header was sound when the category was read; the damage lies further in.
        }
        m_bytes = QByteArray();
    }
    return m_made;
}

void DeferredPicture::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode,
                            QIcon::State state)
{
    made().paint(painter, rect, Qt::AlignCenter, mode, state);
}

// Every picture fills the cell, so its size is known before it is made.
QSize DeferredPicture::actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    if (!m_pending)
        return m_made.actualSize(size, mode, state);
    QSize cell = CataloguePicture::cellSize();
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
    if (!m_pending)
        return m_made.availableSizes(mode, state);
    return {CataloguePicture::cellSize()};
}

bool DeferredPicture::isNull()
{
    return !m_pending && m_made.isNull();
}

QIconEngine *DeferredPicture::clone() const
{
    return new DeferredPicture(*this);
}
