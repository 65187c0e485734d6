#pragma once

#include <QList>
#include <QWidget>

// The teal band at the top of the main window. Children anchored to its right edge keep their
// distance from it when the window changes width.
class BannerPanel : public QWidget
{
    Q_OBJECT

public:
    explicit BannerPanel(QWidget *parent = nullptr);

    // left is the child's place in a band of designWidth; the gap to the right edge is kept.
    void placeAtRight(QWidget *child, int left, int top, int designWidth);
    // Wide enough for the title at the left and the anchored children that are not hidden.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Anchor
    {
        QWidget *child;
        int rightGap;
    };
    void applyAnchor(const Anchor &anchor);

    QList<Anchor> m_anchors;
};
