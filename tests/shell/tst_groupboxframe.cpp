/*
 * Checks GroupBoxFrame::preload under the Fusion style. The first case preloads, paints a titled
 * group box, and requires that no installed image-format plugin is mapped afterwards. The second
 * clears the pixmap cache, repaints, and requires both that the style has refilled the preload's
 * cache key and that the picture matches. The first case leaves its painted image in m_preloaded
 * for the second, which preloads and paints by itself if that image is still null.
 */
#include "widgets/groupboxframe.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLibraryInfo>
#include <QPixmapCache>
#include <QStyleFactory>
#include <QTest>
#include <dlfcn.h>

class GroupBoxFrameTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void preload_paintLoadsNoImagePlugin();
    void preload_framePaintsAsTheStyleDoes();

private:
    // Renders a 200×120 titled group box onto a white premultiplied ARGB image, so two calls under
    // the same style and cache state can be compared pixel for pixel.
    static QImage paintedGroupBox();
    // Stays null when the first case is skipped because there are no plugins.
    QImage m_preloaded;
};

void GroupBoxFrameTest::initTestCase()
{
    // A fixed style, so the frame does not depend on the desktop's default style.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

QImage GroupBoxFrameTest::paintedGroupBox()
{
    QGroupBox box(QStringLiteral("项目总表"));
    box.resize(200, 120);
    QImage image(box.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    box.render(&image);
    return image;
}

// Runs first, before anything in this process has read an image by guessing its format.
void GroupBoxFrameTest::preload_paintLoadsNoImagePlugin()
{
    const QDir plugins(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                       QStringLiteral("/imageformats"));
    const QStringList files = plugins.entryList({QStringLiteral("*.so")}, QDir::Files);
    if (files.isEmpty())
        QSKIP("no image format plugins installed");

    GroupBoxFrame::preload();
    m_preloaded = paintedGroupBox();
    for (const QString &file : files) {
        // With RTLD_NOLOAD, dlopen only returns a handle if the library is already mapped into the
        // process, so a non-null handle means painting loaded that plugin.
        void *handle =
            dlopen(QFile::encodeName(plugins.filePath(file)).constData(), RTLD_LAZY | RTLD_NOLOAD);
        QVERIFY2(!handle, qPrintable(file + QStringLiteral(" was loaded")));
    }
}

void GroupBoxFrameTest::preload_framePaintsAsTheStyleDoes()
{
    // Covers a run where the first case was skipped or not run, so there is still a preloaded
    // picture to compare against.
    if (m_preloaded.isNull()) {
        GroupBoxFrame::preload();
        m_preloaded = paintedGroupBox();
    }
    // The style loads the picture itself now, under the key the preload used.
    QPixmapCache::clear();
    const QImage own = paintedGroupBox();
    QPixmap cached;
    QVERIFY(QPixmapCache::find(GroupBoxFrame::cacheKey(), &cached));
    // Equal images show that the preloaded picture and the one the style loaded itself draw the
    // same frame.
    QCOMPARE(m_preloaded, own);
}

QTEST_MAIN(GroupBoxFrameTest)
#include "tst_groupboxframe.moc"
