/*
 * Paints a hollow frame in a fixed pen colour and width over other widgets, painting no background
 * and taking no mouse input.
 */
#include "accounts/shapewidget.h"

#include <QPainter>

ShapeWidget::ShapeWidget(const QColor &penColor, int penWidth, QWidget *parent)
    : QWidget(parent), m_penColor(penColor), m_penWidth(penWidth)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void ShapeWidget::paintEvent(QPaintEvent *)
{
    // Four strips rather than a stroked path: whole pixels, whatever the pen width.
    QPainter painter(this);
    // The strips never exceed the widget's smaller side: a 10-pixel pen on a 6 by 40 widget gives
    // 6-pixel strips that fill it solid.
    const int w = qMin(m_penWidth, qMin(width(), height()));
    painter.fillRect(0, 0, width(), w, m_penColor);
    painter.fillRect(0, height() - w, width(), w, m_penColor);
    painter.fillRect(0, 0, w, height(), m_penColor);
    painter.fillRect(width() - w, 0, w, height(), m_penColor);
}
