#pragma once

#include <QColor>
#include <QWidget>

// An unfilled rectangle drawn with a pen of the given colour and width, the pen lying inside the
// widget's bounds. It lets clicks through to whatever lies beneath.
class ShapeWidget : public QWidget
{
    Q_OBJECT

public:
    ShapeWidget(const QColor &penColor, int penWidth, QWidget *parent = nullptr);


protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_penColor;
    int m_penWidth;
};
