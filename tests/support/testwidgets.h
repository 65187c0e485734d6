#pragma once

class QToolButton;
class QWidget;

// Finds the controls a test drives by the object names the windows give them.
class TestWidgets
{
public:
    static QToolButton *button(const QWidget *window, const char *name);
};
