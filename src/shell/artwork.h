#pragma once

#include <QPixmap>

class QPainter;
class QRect;

// The main window's pictures, drawn at run time so that no image files need shipping.
class Artwork
{
public:
    enum class Picture
    {
        LastUse,
        PrivateAccounts,
        PublicAccounts,
        Import,
        ContactUs,
        Database,
        Backup,
        Help,  // top band, drawn light for the teal background
        Phone, // top band
        Exit,  // top band
    };

    static QPixmap picture(Picture which);    // 32 × 32
    static QPixmap windowIcon(int size = 64); // drawn on a 64 × 64 grid, scaled to size
    static void paintBanner(QPainter &painter, const QRect &rect);
    static int bannerTitleRight(); // where the band's picture and title end, from its left

private:
    static QPixmap drawWindowIcon(int size);
};
