/*
 * Paints the band through Artwork and keeps children placed with placeAtRight at a fixed distance
 * from its right edge, moving them again on every resize.
 */
#include "shell/bannerpanel.h"

#include "shell/artwork.h"

#include <QPainter>

BannerPanel::BannerPanel(QWidget *parent) : QWidget(parent) {}

void BannerPanel::placeAtRight(QWidget *child, int left, int top, int designWidth)
{
    child->move(left, top);
    // The gap comes from the design width: left 500 in a band of 600 keeps the child 100 pixels
    // from the right edge.
    m_anchors.append({child, designWidth - left});
    applyAnchor(m_anchors.last());
}

QSize BannerPanel::minimumSizeHint() const
{
    const int titleGap = 16;
    int rightGap = 0;
    // Hidden children add nothing; the widest visible gap is added to the title's end and the
    // 16-pixel title gap.
    for (const Anchor &anchor : m_anchors) {
        if (!anchor.child->isHidden())
            rightGap = qMax(rightGap, anchor.rightGap);
    }
    return {Artwork::bannerTitleRight() + titleGap + rightGap, 0};
}

void BannerPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    Artwork::paintBanner(painter, rect());
}

void BannerPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (const Anchor &anchor : std::as_const(m_anchors))
        applyAnchor(anchor);
}

void BannerPanel::applyAnchor(const Anchor &anchor)
{
    // Before the first layout the band has no real width yet; keep the design place then.
    if (width() > anchor.rightGap)
        anchor.child->move(width() - anchor.rightGap, anchor.child->y());
}
