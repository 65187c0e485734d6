#pragma once

#include <QIcon>
#include <QIconEngine>

// A catalogue entry's picture kept as its BMP bytes and made when it is first painted, so that a
// large category shows without making the pictures of entries nobody has scrolled to. A picture
// that cannot be made then shows nothing.
class DeferredPicture : public QIconEngine
{
public:
    explicit DeferredPicture(const QByteArray &bmp);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    bool isNull() override;
    QIconEngine *clone() const override;

private:
    const QIcon &made();

    QByteArray m_bytes;
    bool m_pending = true;
    QIcon m_made;
};
