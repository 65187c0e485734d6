/*
 * Keeps the names of catalogue entries whose pictures were put off, and reads their image bytes a
 * slice at a time when take() asks for an entry whose slice has not been read. Bytes wait in
 * m_bytes by index until taken and then leave it; take decodes them, and bytes that fail to decode
 * give a placeholder made from the entry's name.
 */
#include "shell/latepictures.h"

#include "shell/cataloguepicture.h"
#include "shell/placeholderpicture.h"
#include "store/apperror.h"
#include "store/catalogue.h"

#include <QDebug>

// A slice size under 1 is raised to 1, so a read covers at least the entry asked for.
LatePictures::LatePictures(int category, int first, int sliceSize)
    : m_category(category), m_first(first), m_sliceSize(qMax(1, sliceSize))
{
}

void LatePictures::add(const QString &name)
{
    m_names.append(name);
    m_read.append(false);
}

QPixmap LatePictures::take(int position)
{
    // Positions count from the start of the category: with m_first at 40, position 45 is index 5.
    const int index = position - m_first;
    if (index < 0 || index >= m_names.size())
        return {};
    if (!m_read.at(index))
        readSlice(index);
    // Taking removes the bytes, so a second take of the same place finds none and returns a null
    // pixmap.
    const QByteArray bytes = m_bytes.take(index);
    if (bytes.isEmpty())
        return {};
    try {
        return CataloguePicture().load(bytes);
    } catch (const AppError &error) {
        qWarning().noquote() << "catalogue picture of" << m_names.at(index)
                             << "not shown:" << error.text();
        return PlaceholderPicture::make(m_names.at(index));
    }
}

// Up to the next entry already read: scrolling back up reads only what was skipped.
void LatePictures::readSlice(int index)
{
    int end = index;
    // With a slice size of 10, asking for index 3 when index 7 is already read marks 3 to 6 and
    // reads those four only.
    while (end < m_names.size() && end - index < m_sliceSize && !m_read.at(end))
        m_read[end++] = true; // a failed read is not tried again at every paint
    int next = index;
    QStringList changed;
    try {
        Catalogue::readSlice(m_category, m_first + index, end - index,
                             [&](const Catalogue::Entry &entry) {
                                 // Rows are matched to names by place; a row whose name differs
                                 // has its bytes dropped and its name noted as changed.
                                 if (entry.name == m_names.at(next))
                                     m_bytes.insert(next, entry.image);
                                 else
                                     changed << m_names.at(next);
                                 // Returning false stops the reading once the slice is full.
                                 return ++next < end;
                             });
    } catch (const AppError &error) {
        qWarning().noquote() << "catalogue pictures" << m_first + index << "to" << m_first + end - 1
                             << "not read:" << error.text() << error.detail();
        return;
    }
    // Entries left without a row when the reading stopped early are named as changed too.
    for (; next < end; ++next)
        changed << m_names.at(next);
    if (!changed.isEmpty())
        qWarning().noquote() << "catalogue changed since it was shown, no picture for"
                             << changed.join(QLatin1Char(','));
}
