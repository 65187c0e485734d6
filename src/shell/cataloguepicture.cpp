#include "shell/cataloguepicture.h"

#include "store/apperror.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

namespace {
constexpr int MaxSide = 4096;

// In English and word for word: the text users of the Windows program saw for a damaged
// picture (the error box adds the '.').
AppError invalidPicture()
{
    return AppError(QStringLiteral("Bitmap image is not valid"));
}

// Reads BMP and nothing else. Left to guess, the reader would load every image format plugin
// to ask it about the bytes first.
class BmpReader
{
public:
    explicit BmpReader(const QByteArray &bmp) : m_reader(&m_buffer, "BMP")
    {
        m_buffer.setData(bmp);
        m_buffer.open(QIODevice::ReadOnly);
        m_reader.setAutoDetectImageFormat(false);
    }

    QImageReader &reader() { return m_reader; }

private:
    QBuffer m_buffer;
    QImageReader m_reader;
};
} // namespace

QSize CataloguePicture::cellSize()
{
    return {126, 36};
}

void CataloguePicture::check(const QByteArray &bmp)
{
    BmpReader bytes(bmp);
    // A cell is 126 × 36: a picture thousands of pixels wide is damage, and would only be read
    // to be shrunk (or not at all, past Qt's allocation limit).
    const QSize size = bytes.reader().size();
    if (!bytes.reader().canRead() || size.isEmpty() || size.width() > MaxSide ||
        size.height() > MaxSide)
        throw invalidPicture();
}

QPixmap CataloguePicture::load(const QByteArray &bmp)
{
    check(bmp);
    BmpReader bytes(bmp);
    if (!bytes.reader().read(&m_image))
        throw invalidPicture();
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
