#pragma once

#include <QIcon>
#include <QIconEngine>
#include <QPixmap>
#include <functional>
#include <memory>

// A catalogue entry's picture made when it is first painted, so that a large category shows
// without reading or making the pictures of entries nobody has scrolled to. A maker that
// answers a null pixmap leaves the entry without a picture.
class DeferredPicture : public QIconEngine
{
public:
    using Maker = std::function<QPixmap()>;
    explicit DeferredPicture(Maker make);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    bool isNull() override;
    QIconEngine *clone() const override;

private:
    // Shared by clones: the maker may hand out a picture only once.
    struct Picture
    {
        Maker make;
        bool pending = true;
        QIcon made;
    };

    const QIcon &made();

    std::shared_ptr<Picture> m_picture;
};
